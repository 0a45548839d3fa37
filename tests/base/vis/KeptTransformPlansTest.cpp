#include "base/vis/KeptTransformPlans.h"

#include "ipp/plans/FftwPlanCache.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using IPP::Detail::FftwPlanCache;
using IPP::Detail::PlanKey;
using IPP::Detail::PlanKind;

// Batches of real transforms of a length no other code of the test process
// plans: the store measures a length once per process, so each test asks for
// lengths of its own.
constexpr int kHowMany = 3;

void Plan(int length) {
    FftwPlanCache::Instance().Get(PlanKey::RealBatch(PlanKind::RealToComplex, length, kHowMany));
}

// Whether FFTW plans the batch the store asks for from what it knows alone,
// without measuring.
bool PlannedWithoutMeasuring(int length) {
    float* in = fftwf_alloc_real(static_cast<std::size_t>(length) * kHowMany);
    fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(length / 2 + 1) * kHowMany);
    fftwf_plan plan =
        fftwf_plan_many_dft_r2c(1, &length, kHowMany, in, nullptr, 1, length, out, nullptr, 1, length / 2 + 1,
                                FFTW_MEASURE | FFTW_PRESERVE_INPUT | FFTW_WISDOM_ONLY);
    const bool planned = plan != nullptr;
    if (plan)
        fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
    return planned;
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

ino_t InodeOf(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

class KeptTransformPlansTest : public ::testing::Test {
protected:
    // Each test starts as a new process does, knowing no plan. A measuring
    // that runs into the store's time limit on a loaded machine ends with a
    // plan of less rigour, which a later process measures again: here the
    // record of every plan is what the tests look at.
    void SetUp() override {
        FftwPlanCache::Instance();
        fftwf_set_timelimit(FFTW_NO_TIMELIMIT);
        fftwf_forget_wisdom();
    }
    void TearDown() override { fftwf_forget_wisdom(); }

    KdTest::TempFolder folder{"kept-plans"};
    const std::filesystem::path file = folder.Path("cache") / "TPX" / "fftwf-wisdom";
};

TEST_F(KeptTransformPlansTest, ALaterProcessPlansTheShapesMeasuredBeforeWithoutMeasuring) {
    {
        const KeptTransformPlans kept(file);
        Plan(360);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions(), std::filesystem::perms::owner_all);

    fftwf_forget_wisdom();
    ASSERT_FALSE(PlannedWithoutMeasuring(360));
    const KeptTransformPlans later(file);
    EXPECT_TRUE(PlannedWithoutMeasuring(360));
}

TEST_F(KeptTransformPlansTest, ARecordThatGainedNothingIsNotWrittenAgain) {
    {
        const KeptTransformPlans kept(file);
        Plan(368);
    }
    const ino_t written = InodeOf(file);
    ASSERT_NE(written, 0U);
    fftwf_forget_wisdom();
    {
        // A later process planning the same shape again.
        const KeptTransformPlans kept(file);
        EXPECT_TRUE(PlannedWithoutMeasuring(368));
    }
    EXPECT_EQ(InodeOf(file), written);
}

TEST_F(KeptTransformPlansTest, AForeignOrDamagedRecordIsReplacedByOneFftwReads) {
    const struct {
        const char* name;
        std::string bytes;
        int length;
    } cases[] = {
        {"another FFTW's", "(fftw-2.1.5 fftwf_wisdom #x0 #x0 #x0 #x0\n)\n", 376},
        {"cut short", "(fftw-3.3.10 fftwf_wisdom #x9e7d4dee\n  (fftwf_codelet_n1fv_8", 384},
        {"no record at all", std::string(64, '\0'), 392},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(file.parent_path());
        Write(file, c.bytes);
        fftwf_forget_wisdom();
        {
            const KeptTransformPlans kept(file);
            Plan(c.length);
        }
        fftwf_forget_wisdom();
        EXPECT_EQ(fftwf_import_wisdom_from_filename(file.c_str()), 1) << c.name << ":\n"
                                                                      << KdTest::ReadFile(file);
        EXPECT_TRUE(PlannedWithoutMeasuring(c.length)) << c.name;
    }
}

TEST_F(KeptTransformPlansTest, AFolderThatCannotBeMadeLeavesWhatIsThere) {
    // A file where the record's folder would go.
    std::filesystem::create_directories(file.parent_path().parent_path());
    Write(file.parent_path(), "a file of the user's");
    {
        const KeptTransformPlans kept(file);
        Plan(400);
    }
    EXPECT_EQ(KdTest::ReadFile(file.parent_path()), "a file of the user's");
    EXPECT_EQ(KdTest::FolderNames(file.parent_path().parent_path()), std::vector<std::string>{"TPX"});
}

} // namespace
