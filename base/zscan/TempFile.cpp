#include "base/zscan/TempFile.h"

#include "common/Exception.h"
#include "common/StaleTemporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace HDF {
namespace {
constexpr int CreateAttempts = 16;
constexpr std::size_t SuffixDigits = 16;

// ".<16 hex digits>.tmp", as the constructor names its files.
bool IsTempSuffix(std::string_view suffix) {
    if (suffix.size() != SuffixDigits + 5 || !suffix.starts_with('.') || !suffix.ends_with(".tmp"))
        return false;
    const std::string_view digits = suffix.substr(1, SuffixDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}
} // namespace

TempFile::TempFile(const std::string& target) : target_(target) {
    RemoveStaleTemporaries(target, IsTempSuffix);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        const std::string candidate = target + suffix;
        // 0666 under the process umask, as any other file the user saves.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            path_ = candidate;
            return;
        }
        if (errno != EEXIST)
            throw Exception("Cannot create a file beside \"" + target + "\": " + std::strerror(errno));
    }
    throw Exception("Cannot create a file beside \"" + target + "\"");
}

TempFile::~TempFile() {
    if (!committed_)
        std::remove(path_.c_str());
}

void TempFile::Commit() {
    if (std::rename(path_.c_str(), target_.c_str()) != 0)
        throw Exception("Cannot replace \"" + target_ + "\": " + std::strerror(errno));
    committed_ = true;
}

} // namespace HDF
