#include "base/scan/Scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

// Damaged copies of good raw files: every one must open or fail with an
// exception, never crash, hang or allocate what the file does not hold.
namespace {
const std::filesystem::path Fixtures = ZEMF_FIXTURES;

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MutatedZemf : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: CTest runs the tests of this program side by side.
        folder_ =
            std::filesystem::path(::testing::TempDir()) / ("mutated_zemf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // True when the copy opened. The oracle: a refusal is an exception, never
    // a crash or an overread (the AddressSanitizer run of this program catches
    // those); what opens holds no more samples than the copy has bytes, so no
    // size the reader took from the file went unchecked.
    bool Open(const std::string& bytes) {
        const std::filesystem::path path = folder_ / "copy.zm";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        HDF::Scan scan;
        try {
            scan.Open(path.string(), false, false);
        } catch (const std::exception&) {
            return false;
        }
        const std::size_t samples =
            scan.GetSweeps(Sweep::X).GetSampleCount() + scan.GetSweeps(Sweep::Y).GetSampleCount();
        EXPECT_LE(samples, bytes.size()) << "more samples than bytes in the file";
        return true;
    }

    std::filesystem::path folder_;
};

TEST_F(MutatedZemf, TruncatedCopiesFail) {
    for (const char* file : {"v0.2.0.3_4x4.zm", "v0.1.0.2_quick.zm"}) {
        const std::string bytes = Bytes(Fixtures / file);
        // Every cut up to the payload and then coarser steps through it.
        for (std::size_t size = 0; size < bytes.size(); size += size < 4096 ? 7 : 997) {
            SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(size));
            EXPECT_FALSE(Open(bytes.substr(0, size)));
        }
    }
}

TEST_F(MutatedZemf, CorruptedCopiesNeverCrash) {
    const std::string original = Bytes(Fixtures / "zero_checksum_meta.zm");
    std::mt19937 random(8);
    // The container and the forms live in the first few kilobytes; damage there
    // reaches every size and offset the reader takes from the file.
    const std::size_t head = std::min<std::size_t>(original.size(), 4096);
    std::size_t opened = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = original;
        const int flips = 1 + round % 4;
        for (int f = 0; f < flips; ++f)
            bytes[random() % head] = static_cast<char>(random());
        opened += Open(bytes) ? 1 : 0;
    }
    // The unsummed metadata form lets some damage through unnoticed, but the
    // checksummed parts refuse most of it.
    EXPECT_GT(opened, 0u);
    EXPECT_LT(opened, 400u);
}

} // namespace
