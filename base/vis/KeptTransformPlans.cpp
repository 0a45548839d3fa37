#include "base/vis/KeptTransformPlans.h"

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "common/UserFiles.h"
#include "ipp/plans/FftwPlanCache.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// A record of every shape a scan can have is a few kilobytes; anything far
// larger is not one.
constexpr std::uintmax_t kLargestRecord = 1 << 20;

std::string ReadRecord(const std::filesystem::path& file) {
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed || size > kLargestRecord)
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// FFTW writes the entries of its record in the order of its hash table,
// which differs from process to process.
std::vector<std::string_view> EntriesOf(std::string_view record) {
    std::vector<std::string_view> entries;
    for (std::size_t start = 0; start < record.size();) {
        const std::size_t end = std::min(record.find('\n', start), record.size());
        entries.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

KeptTransformPlans::KeptTransformPlans(std::filesystem::path file) : file_(std::move(file)) {
    std::string record = ReadRecord(file_);
    if (!record.empty() && IPP::Detail::FftwPlanCache::Instance().AddWisdom(record))
        taken_ = std::move(record);
}

KeptTransformPlans::~KeptTransformPlans() {
    const std::string record = IPP::Detail::FftwPlanCache::Instance().Wisdom();
    // Each plan is an entry of a line of its own below FFTW's header.
    if (record.find("\n  (") == std::string::npos || EntriesOf(record) == EntriesOf(taken_))
        return;
    std::error_code ignored;
    if (std::filesystem::create_directories(file_.parent_path(), ignored))
        std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all, ignored);
    if (const std::string error = WriteWholeFile(file_, record); !error.empty())
        Log::Stream(Log::warning, "TransformPlans") << "the measured plans were not kept: " << error;
}

std::filesystem::path KeptTransformPlans::UserFile() {
    return XdgFolder("XDG_CACHE_HOME", ".cache") / "TPX" / "fftwf-wisdom";
}
