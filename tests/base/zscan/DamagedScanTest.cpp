#include "ZscanFixtures.h"

#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "base/zscan/ByteData.h"
#include "tests/support/Files.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

// Small damaged files of make_damaged_zscan.py, each declaring what would take
// gigabytes, a record layout that HDF5 would convert without checking, a
// chunk shorter than its shape, or a heap that HDF5 would walk forever or
// without a bound on memory: every one is refused with a reason that names
// the dataset, attribute or group, before the memory or the time is taken.
namespace {

std::filesystem::path DamagedFile(const std::string& name) {
    return std::filesystem::path(KdTest::BuildPath(DAMAGED_ZSCAN)) / (name + ".zscan");
}

TEST(DamagedScanFile, IsRefusedWithItsReason) {
    const std::string sweep = "\"/Measuring/RawData/X/1/";
    std::string deep;
    for (int depth = 0; depth < 65; ++depth)
        deep += "/g";
    const struct Case {
        const char* file;
        std::string message;
    } cases[] = {
        {"bscan_square", "Dataset " + sweep + "TX1RX1\" declares 16384 samples per A-scan, more than 4096"},
        {"bscan_tall", "Dataset " + sweep + "TX1RX1\" declares 134217728 samples per A-scan, more than 4096"},
        {"bscan_long", "Dataset " + sweep + "TX1RX1\" declares 1048576 A-scans, more than 240000"},
        {"bscan_chunk_wider",
         "Dataset " + sweep + "TX1RX1\" is stored in chunks of 262157 for 13 values in dimension 2"},
        {"bscan_huge_integers", "Dataset " + sweep + "TX1RX1\" does not store integers of at most 8 bytes"},
        {"bscans_over_budget", "The sweeps of the scan file take 10737447040 bytes, more than 536870912"},
        {"preview_gigabyte", "Dataset \"/Images/32x32\" declares 1073741824 bytes, more than 69632"},
        {"em_records_million", "Dataset " + sweep + "SensorEM\" declares 10000000 records, more than 1037"},
        {"temp_records_million",
         "Dataset " + sweep + "SensorTemp\" declares 10000000 records, more than 1037"},
        {"em_records_packed",
         "Records of dataset " + sweep + "SensorEM\" are not 84-byte records of the scan file layout"},
        {"em_member_outside",
         "Records of dataset " + sweep + "SensorEM\" are not 84-byte records of the scan file layout"},
        {"properties_member_outside",
         "Records of dataset " + sweep + "Properties\" are not 36-byte records of the scan file layout"},
        {"bscan_chunk_short",
         "Dataset " + sweep + "TX1RX1\" stores a chunk of 10 bytes where its shape needs 416"},
        {"bscan_chunk_filter_skipped",
         "Dataset " + sweep + "TX1RX1\" stores a chunk of 10 bytes where its shape needs 416"},
        {"temp_records_chunk_short",
         "Dataset " + sweep + "SensorTemp\" stores a chunk of 20 bytes where its shape needs 156"},
        {"preview_chunk_short",
         "Dataset \"/Images/32x32\" stores a chunk of 3 bytes where its shape needs 13"},
        {"bscan_deflated_short",
         "Dataset " + sweep + "TX1RX1\" stores a chunk that inflates to 10 bytes where its shape needs 416"},
        {"bscan_deflated_long",
         "Dataset " + sweep +
             "TX1RX1\" stores a chunk that inflates to more than the 416 bytes its shape needs"},
        {"bscan_deflate_corrupt", "Dataset " + sweep + "TX1RX1\" stores a chunk that does not inflate"},
        {"bscan_two_chunks_short",
         "Dataset " + sweep + "TX1RX1\" stores a chunk that inflates to 10 bytes where its shape needs 224"},
        {"bscan_shuffled_short",
         "Dataset " + sweep + "TX1RX1\" stores a chunk that inflates to 10 bytes where its shape needs 416"},
        {"bscan_shuffled_deflate_skipped",
         "Dataset " + sweep + "TX1RX1\" stores a chunk of 10 bytes where its shape needs 416"},
        {"temp_records_deflated_short",
         "Dataset " + sweep +
             "SensorTemp\" stores a chunk that inflates to 20 bytes where its shape needs 156"},
        {"preview_deflated_short",
         "Dataset \"/Images/32x32\" stores a chunk that inflates to 3 bytes where its shape needs 13"},
        {"group_heap_free_list_loop",
         "Group \"/Measuring\" of the scan file has a damaged local heap free list"},
        {"groups_70_deep", "Group \"" + deep + "\" of the scan file lies more than 64 groups deep"},
        {"root_heap_free_list_loop", "Group \"/\" of the scan file has a damaged local heap free list"},
        {"root_header_count_low", "Group \"/\" of the scan file has a damaged local heap free list"},
        {"old_group_below_new", "Group \"/New/Old\" of the scan file has a damaged local heap free list"},
        {"group_tree_key_unterminated", "Group \"/Measuring\" of the scan file has a damaged name tree key"},
        {"group_dense_links",
         "Object \"/Extra\" of the scan file keeps its links in a fractal heap, which scan files never do"},
        {"dataset_dense_attributes",
         "Object \"/Extra\" of the scan file keeps attributes in a fractal heap, which scan files never do"},
        {"heap_free_space_zero", "attribute \"Version\" refers to a damaged global heap"},
        {"heap_text_huge", "attribute \"Version\" declares a text of 2147483648 bytes, more than 16777216"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const bool limitAScans : {false, true}) {
            HDF::Scan scan;
            try {
                scan.Open(DamagedFile(c.file).string(), limitAScans, false);
                ADD_FAILURE() << "opened";
            } catch (const InvalidHdfFileException& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
}

TEST(DamagedScanFile, SoundStorageOfAnotherFormIsRead) {
    // A whole unfiltered chunk; deflated samples of a wider type; a soft link
    // and a hard link back to the root; a group of the newest format; two
    // deflated chunks, shuffled chunks reaching past the dataset's edges, and
    // a shuffled chunk stored with deflate skipped.
    for (const char* file :
         {"bscan_unfiltered", "bscan_deflated_int32", "group_links", "group_new_format", "bscan_two_chunks",
          "bscan_shuffled", "bscan_edge_chunks", "bscan_deflate_skipped_whole"}) {
        SCOPED_TRACE(file);
        HDF::Scan scan;
        scan.Open(DamagedFile(file).string(), false, false);
        const BScan& read = scan.xSweeps[0].GetBScan(8);
        ASSERT_EQ(read.GetAScanCount(), 13u);
        for (std::size_t a = 0; a < read.GetAScanCount(); ++a) {
            ASSERT_EQ(read.aScans[a].size(), 16u);
            for (std::size_t s = 0; s < 16; ++s)
                EXPECT_EQ(read.aScans[a][s], ZscanFixtures::SampleValue(0, 1, 8, s, a)) << a << " " << s;
        }
    }
}

TEST(DamagedScanFile, IsRefusedForWritingAndLeftAsItIs) {
    // HDF5 checks the root group's heap while it opens a file for writing,
    // before any group is looked up.
    for (const char* file :
         {"root_heap_free_list_loop", "root_header_count_low", "group_tree_key_unterminated"}) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = DamagedFile(file);
        const std::string before = KdTest::ReadFile(path);
        EXPECT_FALSE(HDF::WriteBlob(path.string(), "/UserSettings/AudioComment", {1, 2, 3}));
        EXPECT_FALSE(HDF::RemoveObject(path.string(), "/Images"));
        EXPECT_EQ(KdTest::ReadFile(path), before);
    }
}

TEST(DamagedScanFile, HeaderOnlyStillReadsWhatItNeeds) {
    // The sweeps are not read, so their damage does not stop a header read.
    HDF::Scan scan;
    scan.Open(DamagedFile("bscans_over_budget").string(), true, true);
    EXPECT_EQ(scan.scanKind, HDF::ImageScan8x8);
}

} // namespace
