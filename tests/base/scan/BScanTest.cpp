#include "base/scan/BScan.h"

#include "base/scan/FileExceptions.h"
#include "base/scan/StoredData.h"
#include "tests/support/Paths.h"

#include <H5Cpp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
void Read(BScan& bScan, const H5::DataSet& dataset, std::size_t limit) {
    HDF::StoredDataBatch::Read(
        [&](HDF::StoredDataBatch& batch) { bScan.ReadDataset(dataset, limit, batch); });
}

// A B-scan of `count` A-scans of `length` samples, sample s of A-scan a being a * 100 + s + 1.
BScan MakeBScan(std::size_t count, std::size_t length) {
    BScan bScan;
    for (std::size_t a = 0; a < count; ++a) {
        AScan& aScan = bScan.AddAScan(length, true);
        for (std::size_t s = 0; s < length; ++s)
            aScan[s] = static_cast<std::int16_t>(a * 100 + s + 1);
    }
    return bScan;
}

bool IsZero(const AScan& aScan) {
    return std::all_of(aScan.begin(), aScan.end(), [](std::int16_t v) { return v == 0; });
}

// The value the fixture generator puts at sample s of A-scan a.
std::int16_t FixtureValue(int s, int a) {
    return static_cast<std::int16_t>((a * 101 + s * 7) % 65536 - 32768);
}
} // namespace

TEST(BScan, AddAScanCountsOnlyWhenAsked) {
    BScan bScan;
    EXPECT_EQ(bScan.AddAScan(512, true).size(), 512u);
    bScan.AddAScan(512, false);
    EXPECT_EQ(bScan.GetAScanCount(), 2u);
    EXPECT_EQ(bScan.validAScanCount, 1);
    EXPECT_EQ(bScan.firstValidAScan, 0);
    EXPECT_EQ(bScan.GetSampleCount(), 1024u);
}

TEST(BScan, PadFrontInsertsZerosAndMovesTheMeasuredRange) {
    BScan bScan = MakeBScan(20, 512);
    bScan.PadFront(7);
    ASSERT_EQ(bScan.GetAScanCount(), 27u);
    for (std::size_t a = 0; a < 7; ++a)
        EXPECT_TRUE(IsZero(bScan.aScans[a]) && bScan.aScans[a].size() == 512) << a;
    EXPECT_EQ(bScan.aScans[7][0], 1);
    EXPECT_EQ(bScan.firstValidAScan, 7);
    EXPECT_EQ(bScan.validAScanCount, 20);
}

TEST(BScan, ResizingAtTheEndLeavesTheCounters) {
    struct Case {
        const char* behaviour;
        void (*change)(BScan&);
        std::size_t aScans;
    } cases[] = {
        {"pad back appends zero A-scans", [](BScan& b) { b.PadBack(3); }, 7},
        {"remove back drops the last A-scans", [](BScan& b) { b.RemoveBack(3); }, 1},
        {"remove back past the start empties the B-scan", [](BScan& b) { b.RemoveBack(10); }, 0},
    };
    for (const auto& c : cases) {
        BScan bScan = MakeBScan(4, 16);
        c.change(bScan);
        EXPECT_EQ(bScan.GetAScanCount(), c.aScans) << c.behaviour;
        EXPECT_EQ(bScan.validAScanCount, 4) << c.behaviour;
        EXPECT_EQ(bScan.firstValidAScan, 0) << c.behaviour;
        if (c.aScans > 4) {
            EXPECT_TRUE(IsZero(bScan.aScans.back()) && bScan.aScans.back().size() == 16) << c.behaviour;
        }
    }
}

TEST(BScan, PaddingAnEmptyBScanDoesNothing) {
    BScan bScan;
    bScan.PadFront(5);
    bScan.PadBack(5);
    EXPECT_EQ(bScan.GetAScanCount(), 0u);
    EXPECT_EQ(bScan.firstValidAScan, 0);
}

TEST(BScan, ConsistencyNeedsOneAScanLength) {
    BScan bScan = MakeBScan(2, 512);
    EXPECT_NO_THROW(bScan.CheckConsistency());
    EXPECT_NO_THROW(BScan().CheckConsistency());
    bScan.AddAScan(511, true);
    try {
        bScan.CheckConsistency();
        FAIL() << "a shorter A-scan passed";
    } catch (const InconsistentDataException& e) {
        EXPECT_STREQ(e.what(), "Number of values per A-scan within a B-scan is not consistent");
    }
}

class BScanDataset : public ::testing::Test {
protected:
    void SetUp() override { H5::Exception::dontPrint(); }
    H5::H5File file{KdTest::BuildPath(BSCAN_FIXTURE), H5F_ACC_RDONLY};
};

TEST_F(BScanDataset, ReadsColumnsAsAScansUpToTheLimit) {
    struct Case {
        const char* behaviour;
        const char* dataset;
        std::size_t limit;
        std::size_t aScans;
        std::size_t samples;
    } cases[] = {
        {"the limit cuts the A-scans", "wide", 160, 160, 200},
        {"no limit reads every A-scan", "wide", BScan::NoLimit, 300, 200},
        {"a limit above the stored count reads what is stored", "narrow", 50, 5, 3},
        {"an empty dataset gives no A-scans", "empty", 50, 0, 0},
    };
    for (const auto& c : cases) {
        BScan bScan = MakeBScan(400, 2);
        bScan.firstValidAScan = 3;
        Read(bScan, file.openDataSet(c.dataset), c.limit);
        ASSERT_EQ(bScan.GetAScanCount(), c.aScans) << c.behaviour;
        EXPECT_EQ(bScan.validAScanCount, static_cast<int>(c.aScans)) << c.behaviour;
        EXPECT_EQ(bScan.firstValidAScan, 3) << c.behaviour;
        for (std::size_t a = 0; a < c.aScans; ++a) {
            ASSERT_EQ(bScan.aScans[a].size(), c.samples) << c.behaviour;
            for (std::size_t s = 0; s < c.samples; ++s)
                ASSERT_EQ(bScan.aScans[a][s], FixtureValue(s, a)) << c.behaviour << " a=" << a << " s=" << s;
        }
    }
}

TEST_F(BScanDataset, ABatchRefusesTheFirstDamagedDatasetInItsOrderAndFillsThoseBefore) {
    const struct Case {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"cut", "garbled",
         "Dataset \"/cut\" stores a chunk that inflates to 10 bytes where its shape needs 120000"},
        {"garbled", "cut", "Dataset \"/garbled\" stores a chunk that does not inflate"},
    };
    // Enough B-scans on either side that the worker threads decode the
    // damaged ones in either order.
    constexpr std::size_t Around = 40;
    for (const Case& c : cases) {
        std::vector<BScan> bScans(2 * Around + 2);
        std::vector<std::string> names(Around, "wide");
        names.push_back(c.first);
        names.insert(names.end(), Around, "wide");
        names.push_back(c.second);
        try {
            HDF::StoredDataBatch::Read([&](HDF::StoredDataBatch& batch) {
                for (std::size_t b = 0; b < names.size(); ++b)
                    bScans[b].ReadDataset(file.openDataSet(names[b]), BScan::NoLimit, batch);
            });
            ADD_FAILURE() << c.first << " was read";
        } catch (const InvalidHdfFileException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        for (std::size_t b = 0; b < Around; ++b) {
            ASSERT_EQ(bScans[b].GetAScanCount(), 300u) << c.first << " " << b;
            EXPECT_EQ(bScans[b].aScans[299][199], FixtureValue(199, 299)) << c.first << " " << b;
        }
    }
}

TEST_F(BScanDataset, OtherRanksAreNotRead) {
    for (const char* name : {"rank1", "rank3"}) {
        BScan bScan = MakeBScan(2, 8);
        Read(bScan, file.openDataSet(name), BScan::NoLimit);
        EXPECT_EQ(bScan.GetAScanCount(), 2u) << name;
        EXPECT_EQ(bScan.aScans[1][0], 101) << name;
        EXPECT_EQ(bScan.validAScanCount, 2) << name;
    }
}

TEST_F(BScanDataset, ForgedShapesAreRefusedBeforeAllocating) {
    const struct Case {
        const char* dataset;
        std::size_t limit;
        const char* message;
    } cases[] = {
        {"huge", BScan::NoLimit, "Dataset \"/huge\" declares 20000 samples per A-scan, more than 4096"},
        {"long", 10, "Dataset \"/long\" declares 300000 A-scans, more than 240000"},
        {"big", BScan::NoLimit, "Dataset \"/big\" declares 80000000 samples, more than 67108864"},
    };
    for (const Case& c : cases) {
        BScan bScan = MakeBScan(2, 8);
        try {
            Read(bScan, file.openDataSet(c.dataset), c.limit);
            ADD_FAILURE() << c.dataset << " was read";
        } catch (const InvalidHdfFileException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(bScan.GetAScanCount(), 2u) << c.dataset;
    }
}
