// Runs the processing documents over raw records written by
// check_processing.py and dumps what they computed, for the script to
// recompute independently:
//   processing_dump image RECORD OUT CORNER DEPTHCUT   (an MR50 image record)
//   processing_dump quick INPUT OUT                    (an MR50 quick scan)
//   processing_dump block RECORDS OUT                  (nine MR50 image records)
// Image runs also write their level image, thumbnail and bar overlay, and
// block runs their block image, as PGM files beside OUT.
#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/models/RZModBlockScan.h"
#include "rebar/models/RZModImageScan.h"
#include "rebar/models/RZModQuickScan.h"
#include "rebar/processing/RZDPBlockScan.h"
#include "rebar/processing/RZDPQuickScan.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/FixedBlockRecord.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "tests/rebar/processing/ProcessingFixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace Layout = VKF::ImageScanLayout;

// Takes in the whole file in binary mode, so that no byte is translated and the callers can
// compare the vector's size with the size they expect. A file that cannot be opened throws, which
// main turns into a message and exit code 1.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Values go out back to back in the machine's own byte order, with no names, sizes or padding
// added. The reader therefore depends on the exact order, element types and counts of the Write
// calls below; a change to one of them needs the same change in the script.
class Output {
public:
    explicit Output(const std::string& path) : out_(path, std::ios::binary) {
        if (!out_) {
            throw std::runtime_error("cannot write " + path);
        }
    }
    template <typename T> void Write(const T* data, std::size_t count) {
        out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count * sizeof(T)));
    }

private:
    std::ofstream out_;
};

// Levels 0-15 spread over the grey range.
void WritePgm(const std::string& path, const std::uint8_t* pixels, int width, int height, int scale) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    for (int i = 0; i < width * height; ++i) {
        // The callers pass a scale of 17, which takes level 15 to 255, the largest value that fits
        // the byte.
        out.put(static_cast<char>(pixels[i] * scale));
    }
}

void WriteThumbnailPgm(const std::string& path, const std::uint8_t* thumbnail) {
    std::vector<std::uint8_t> pixels(33 * 33);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x) {
            // A thumbnail row packs 33 four-bit pixels into 17 bytes, 561 bytes for 33 rows. The
            // even pixel sits in the high half, so x = 32 reads the high half of byte 16 and the
            // low half of that byte is skipped.
            const std::uint8_t byte = thumbnail[y * 17 + x / 2];
            pixels[y * 33 + x] = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
        }
    WritePgm(path, pixels.data(), 33, 33, 17);
}

// Needs a directory that a builder has already filled, with node 287 and its first record in
// place, and Layout::kSize readable bytes. Both callers check the size of their input before they
// come here.
void CopyRecord(VKF::VKF_Dir* directory, const std::uint8_t* bytes) {
    auto* node = dynamic_cast<VKF::XT_RAWDATA*>(directory->FindNode(287));
    std::memcpy(dynamic_cast<VKF::FixedBlockRecord*>(node->GetRecord(0))->GetBlock(), bytes, Layout::kSize);
}

int DumpImage(const std::string& input, const std::string& output, int corner, float depthCut) {
    const Bytes record = ReadFile(input);
    if (record.size() != Layout::kSize) {
        throw std::runtime_error("an image record has 58560 bytes");
    }
    ProcessingTest::Document<MIREL::RZDirBuilderImagescan, MIREL::RZXAImageScan, MIREL::RZDPImageScan,
                             MIREL::RZModImageScan>
        document;
    CopyRecord(document.Root(), record.data());
    // SetCorner also connects the modules again, so it comes after the record copy; the fixture's
    // constructor had connected them before the record held this data.
    document.SetCorner(static_cast<std::uint16_t>(corner));
    MIREL::RZDPImageScan* scan = document.processing;
    // A cut of zero or below is passed with a false flag, so the command line needs no separate
    // switch for it.
    scan->SetDepthCut(depthCut, depthCut > 0.0f);
    // Three bars for the overlay: along X, along Y and one at the edge.
    const VKF::ResultEntry bars[] = {{100.0f, 200.0f, 30.0f, 3, 3, 2, 1},
                                     {450.0f, 300.0f, 40.0f, 3, 3, 0, 2},
                                     {598.0f, 10.0f, 20.0f, 3, 3, 2, 1}};
    for (const VKF::ResultEntry& bar : bars) {
        document.adapter->GetAreaResultRecord()->AddResult(bar);
    }
    // The dump reads results back from the document and the adapter, so these steps come before
    // the first Write, and the bars are added before the overlay is updated.
    scan->Run();
    scan->UpdateOverlay(true);
    scan->ComputeDepthMap();
    scan->AfterRun();
    Output out(output);
    for (int t = 0; t < 56; ++t) {
        out.Write(scan->GetFilteredTrack(t), 200);
    }
    // A gradient track has 198 values against the 200 of a filtered track, the same number as the
    // level image has columns.
    for (int t = 0; t < 56; ++t) {
        out.Write(scan->GetGradientTrack(t), 198);
    }
    for (int t = 0; t < 56; ++t) {
        out.Write(scan->GetSignedGradientTrack(t), 198);
    }
    for (int r = 0; r < 7; ++r) {
        out.Write(scan->GetThresholds(r), 16);
    }
    const float range = scan->GetLevelRange();
    out.Write(&range, 1);
    out.Write(scan->GetImage(), 198 * 198);
    for (int r = 0; r < 7; ++r) {
        out.Write(scan->GetDepthTableRow(r), 200);
    }
    out.Write(scan->GetDepthMap(), 56 * 198);
    const std::uint8_t* thumbnail = document.adapter->GetThumbnailData();
    if (!thumbnail) {
        throw std::runtime_error("no thumbnail written");
    }
    out.Write(thumbnail, 561);
    WritePgm(output + ".levels.pgm", scan->GetImage(), 198, 198, 17);
    WriteThumbnailPgm(output + ".thumbnail.pgm", thumbnail);
    std::vector<std::uint8_t> overlay(198 * 198);
    for (int i = 0; i < 198 * 198; ++i) {
        // Here the even pixel is in the low half, the reverse of the thumbnail. As 198 is even,
        // rows of 99 bytes follow each other without padding: pixel 199 is the high half of byte
        // 99.
        const std::uint8_t byte = scan->GetOverlay()[i / 2];
        overlay[i] = i % 2 == 0 ? byte & 0x0F : byte >> 4;
    }
    WritePgm(output + ".overlay.pgm", overlay.data(), 198, 198, 17);
    return 0;
}

// Input: knowledge base, spacing, depth offset, count (u16), direction
// code, diameter number, then the middle trace.
int DumpQuick(const std::string& input, const std::string& output) {
    const Bytes data = ReadFile(input);
    // The 12 bytes after the knowledge base are 8 for spacing and depth offset together, 2 for the
    // count and one each for direction and diameter.
    constexpr std::size_t kHead = VKF::KnowledgeMR50::kSize + 12;
    // Has to come before the count is copied out, which would otherwise read past the end of a
    // short file.
    if (data.size() < kHead) {
        throw std::runtime_error("quick input too short");
    }
    std::uint16_t count = 0;
    std::memcpy(&count, data.data() + VKF::KnowledgeMR50::kSize + 8, 2);
    // The size must match exactly at two bytes a sample: a count of 100 needs kHead + 200 bytes.
    if (data.size() != kHead + 2u * count) {
        throw std::runtime_error("quick input size does not match its count");
    }
    ProcessingTest::Document<MIREL::RZDirBuilderQuickScan, MIREL::RZXAQuickScan, MIREL::RZDPQuickScan,
                             MIREL::RZModQuickScan>
        document;
    auto* record = dynamic_cast<VKF::RDQuickScan*>(document.adapter->GetRawRecord());
    std::memcpy(record->GetBlock() + Layout::kKnowledgeBase, data.data(), VKF::KnowledgeMR50::kSize);
    std::memcpy(record->GetBlock() + Layout::kSignalScale, data.data() + VKF::KnowledgeMR50::kSize, 8);
    record->SetSampleCount(count);
    record->GetTraceHeader()[VKF::QuickScanLayout::kStartPoint] = data[kHead - 2];
    record->GetTraceHeader()[VKF::QuickScanLayout::kDetectedDiameter] = data[kHead - 1];
    std::memcpy(record->GetTrace(1), data.data() + kHead, 2u * count);
    // The record was filled after the fixture had connected everything, so the modules are
    // connected once more before Run.
    document.kernel.ConnectModules();
    MIREL::RZDPQuickScan* quick = document.processing;
    quick->Run();
    quick->StorePreview();
    Output out(output);
    // This can be lower than the count in the input, since the document limits it: 30000 samples
    // give 20000. It is written ahead of the covers so that the reader knows how many follow.
    const std::uint16_t processed = quick->GetCount();
    out.Write(&processed, 1);
    out.Write(quick->GetCovers(), processed);
    out.Write(quick->GetCoverProfile(), 198);
    const std::uint16_t gaps = static_cast<std::uint16_t>(quick->GetGapPositions().size());
    out.Write(&gaps, 1);
    out.Write(quick->GetGapPositions().data(), gaps);
    return 0;
}

// Writes the block image, then the level image of each sub-scan shown alone.
int DumpBlock(const std::string& input, const std::string& output) {
    const Bytes records = ReadFile(input);
    if (records.size() != 9 * Layout::kSize) {
        throw std::runtime_error("a block has nine image records");
    }
    ProcessingTest::Document<MIREL::RZDirBuilderBlockScan, MIREL::RZXABlockScan, MIREL::RZDPBlockScan,
                             MIREL::RZModBlockScan>
        document;
    // A sub-scan gets its own directory, built as an image scan so that CopyRecord finds its node,
    // and is then moved into the root at sub-file 11 to 19. The chain must not be used after the
    // move.
    for (std::uint8_t n = 0; n < 9; ++n) {
        VKF::VKF_DirChain chain = VKF::MakeDirChain();
        MIREL::RZDirBuilderImagescan(chain.get(), document.kernel.GetLibrary()).Build();
        CopyRecord(chain.get(), records.data() + n * Layout::kSize);
        document.Root()->SetSubFile(11 + n, std::move(chain));
    }
    document.kernel.ConnectModules();
    MIREL::RZDPBlockScan* block = document.processing;
    block->Run();
    Output out(output);
    out.Write(block->GetImage(), 198 * 198);
    WritePgm(output + ".levels.pgm", block->GetImage(), 198, 198, 17);
    // From here Run is repeated for one sub-scan at a time, so the output holds ten images of 198
    // x 198: the whole block, then sub-scans 0 to 8.
    block->SetSingleMode(true);
    for (std::uint8_t n = 0; n < 9; ++n) {
        block->SetSubScan(n);
        block->Run();
        out.Write(block->GetImage(), 198 * 198);
    }
    return 0;
}

} // namespace

// Exit code 0 comes only from a dump that ran to its end. Wrong arguments print the usage, and
// exceptions, including those of stoi and stof for text that is no number, print their message;
// both end with 1.
int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 5 && args[0] == "image") {
            return DumpImage(args[1], args[2], std::stoi(args[3]), std::stof(args[4]));
        }
        if (args.size() == 3 && args[0] == "quick") {
            return DumpQuick(args[1], args[2]);
        }
        if (args.size() == 3 && args[0] == "block") {
            return DumpBlock(args[1], args[2]);
        }
        std::cerr << "usage: processing_dump image|quick|block ...\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
    }
    return 1;
}
