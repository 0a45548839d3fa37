#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string_view>
#include <typeinfo>

#include <unistd.h>

// Damaged copies of good raw files. Oracle, checked for every copy: no crash
// or overread (this program also runs under AddressSanitizer); a refusal is the
// reader's own exception with a reason, never a bare standard exception; what
// opens holds no more bytes of samples and images than the copy has, so no
// size the reader took from the file went unchecked.
namespace {
const std::filesystem::path Fixtures = KdTest::BuildPath(ZEMF_FIXTURES);

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How a damaged copy ended. Opening refuses a file of neither kind, and turns
// the checksum failures into plain Exception with their message; everything
// else the raw reader refuses keeps its class.
enum class Outcome { opened, refusedAsScannerFile, refusedAsChecksum, refusedAsUnknownType };

class MutatedZemf : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: CTest runs the tests of this program side by side.
        folder_ =
            std::filesystem::path(::testing::TempDir()) / ("mutated_zemf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    Outcome Open(const std::string& bytes) {
        const std::filesystem::path path = folder_ / "copy.zm";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        HDF::Scan scan;
        try {
            scan.Open(path.string(), false, false);
        } catch (const InvalidScannerFileException& e) {
            EXPECT_TRUE(e.HasMessage()) << typeid(e).name() << " without a reason";
            return Outcome::refusedAsScannerFile;
        } catch (const Exception& e) {
            EXPECT_EQ(typeid(e), typeid(Exception)) << typeid(e).name() << ": " << e.what();
            if (e.what() == std::string_view("Unknown file type"))
                return Outcome::refusedAsUnknownType;
            EXPECT_STREQ(e.what(), "Invalid checksum in scanner file");
            return Outcome::refusedAsChecksum;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not the reader's own exception: " << typeid(e).name() << ": " << e.what();
            return Outcome::refusedAsScannerFile;
        }
        std::size_t imageBytes = 0;
        for (const auto& [edge, image] : scan.previewImages)
            imageBytes += image.size();
        const std::size_t samples =
            scan.GetSweeps(Sweep::X).GetSampleCount() + scan.GetSweeps(Sweep::Y).GetSampleCount();
        EXPECT_LE(samples, bytes.size()) << "more samples than bytes in the file";
        EXPECT_LE(imageBytes + scan.productionData.size(), bytes.size()) << "more image bytes than the file";
        return Outcome::opened;
    }

    std::filesystem::path folder_;
};

TEST_F(MutatedZemf, TruncatedCopiesAreRefusedAsScannerFiles) {
    for (const char* file : {"v0.2.0.3_4x4.zm", "v0.1.0.2_quick.zm"}) {
        const std::string bytes = Bytes(Fixtures / file);
        // Every cut through the container and forms, then coarser steps
        // through the payload. Below four bytes the copy is no raw file at all.
        for (std::size_t size = 4; size < bytes.size(); size += size < 4096 ? 7 : 997) {
            SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(size));
            EXPECT_EQ(Open(bytes.substr(0, size)), Outcome::refusedAsScannerFile);
        }
    }
}

TEST_F(MutatedZemf, CorruptedCopiesOpenOrAreRefusedWithAReason) {
    const std::string original = Bytes(Fixtures / "zero_checksum_meta.zm");
    std::mt19937 random(8);
    // The container and the forms live in the first few kilobytes; damage there
    // reaches every size and offset the reader takes from the file.
    const std::size_t head = std::min<std::size_t>(original.size(), 4096);
    std::map<Outcome, int> outcomes;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = original;
        const int flips = 1 + round % 4;
        for (int f = 0; f < flips; ++f)
            bytes[random() % head] = static_cast<char>(random());
        ++outcomes[Open(bytes)];
    }
    // The unsummed metadata form lets some damage through; the summed data
    // description refuses damage to itself by its checksum.
    EXPECT_GT(outcomes[Outcome::opened], 0);
    EXPECT_GT(outcomes[Outcome::refusedAsScannerFile], 0);
    EXPECT_GT(outcomes[Outcome::refusedAsChecksum], 0);
}

} // namespace
