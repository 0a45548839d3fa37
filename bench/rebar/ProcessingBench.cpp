// The processing documents of the rebar scans: one image-scan run (filter,
// gradients, levels) against a copy of its raw record; a block assembled
// from nine sub-scans and a block shown from its stored preview, each
// against one image-scan run.
#include "bench/BenchSupport.h"
#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/models/RZModBlockScan.h"
#include "rebar/models/RZModImageScan.h"
#include "rebar/processing/RZDPBlockScan.h"
#include "rebar/records/FixedBlockRecord.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/vkf/XT_RAWDATA.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace MIREL;
namespace Layout = VKF::ImageScanLayout;

// A full image scan: three bars per line on every channel, with noise.
void FillRecord(std::uint8_t* raw, unsigned seed) {
    // The seed changes only the noise; bars and levels are the same in every record, so the nine
    // sub-scans of a block differ in noise alone.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 30.0);
    // The record carries its own copy of the knowledge base, so raw must point to a block of the
    // full layout size and not just to room for the samples.
    std::memcpy(raw + Layout::kKnowledgeBase, BuiltInKnowledgeBase::Default(), VKF::KnowledgeMR50::kSize);
    VKF::RecordFields::Store<float>(raw, Layout::kSignalScale, 1.5f);
    for (int line = 0; line < 8; ++line) {
        VKF::RecordFields::Store<std::uint16_t>(raw, Layout::kLineLengths + 2 * line, 400);
        for (int c = 0; c < 7; ++c)
            for (int i = 0; i < 400; ++i) {
                double value = 20000.0 + noise(random);
                for (const double bar : {80.0, 200.0, 320.0}) {
                    // A bell curve with a standard deviation of 10 samples, as 200 = 2 * 10 * 10.
                    // It adds 3000 at the bar and about 1820 ten samples away; the next bar, 120
                    // samples off, adds practically nothing.
                    value += 3000.0 * std::exp(-(i - bar) * (i - bar) / 200.0);
                }
                VKF::RecordFields::Store<std::uint16_t>(raw, Layout::SampleOffset(line, c, i),
                                                        static_cast<std::uint16_t>(value));
            }
    }
}

// Returns a pointer into the directory's own record, so writing through it changes the document in
// place. The directory must already have been filled by its builder, and the pointer must not be
// used after the directory is gone.
std::uint8_t* RecordOf(VKF::VKF_Dir* directory) {
    auto* node = dynamic_cast<VKF::XT_RAWDATA*>(directory->FindNode(287));
    return dynamic_cast<VKF::FixedBlockRecord*>(node->GetRecord(0))->GetBlock();
}

// A kernel with the modules of one scan type. Call Build first, then fill the raw records, then
// Install. The modules receive the kernel's address, so a document must stay where it was created
// once Install has run.
template <typename Adapter, typename Processing, typename Model> struct Document {
    // The builder is a parameter of the method because it only lays out the directory and is not
    // kept; the default modules are created before the kernel is asked for its directory and
    // library.
    template <typename Builder> void Build() {
        kernel.CreateDefaultModules();
        Builder(kernel.GetDataHolder()->GetDirectory(), kernel.GetLibrary()).Build();
    }
    void Install() {
        kernel.SetAdapter(std::make_unique<Adapter>(&kernel), true);
        auto module = std::make_unique<Processing>(&kernel);
        // The pointer is taken before the module is moved into the kernel, as the unique_ptr is
        // empty afterwards.
        processing = module.get();
        kernel.SetProcessingDocument(std::move(module), true);
        kernel.SetModel(std::make_unique<Model>(&kernel), true);
        // Comes last, when adapter, processing document and model are all in place.
        kernel.ConnectModules();
    }
    RZKernel kernel;
    // Not owned; null until Install has run.
    Processing* processing = nullptr;
};

using ImageDocument = Document<RZXAImageScan, RZDPImageScan, RZModImageScan>;
using BlockDocument = Document<RZXABlockScan, RZDPBlockScan, RZModBlockScan>;

// Builds a block of nine filled sub-scans. The two variants hold the same data and differ only in
// the one run made at the end, before any timing starts.
std::unique_ptr<BlockDocument> MakeBlock(bool storedPreview) {
    auto block = std::make_unique<BlockDocument>();
    block->Build<RZDirBuilderBlockScan>();
    VKF::VKF_Dir* root = block->kernel.GetDataHolder()->GetDirectory();
    for (std::uint8_t n = 0; n < 9; ++n) {
        VKF::VKF_DirChain chain = VKF::MakeDirChain();
        RZDirBuilderImagescan(chain.get(), block->kernel.GetLibrary()).Build();
        // The record is filled while chain still holds the directory; the move below hands it over
        // to the root. The sub-files get the numbers 11 to 19.
        FillRecord(RecordOf(chain.get()), n);
        root->SetSubFile(11 + n, std::move(chain));
    }
    // Follows the loop, so that the modules are connected to a block that already has all its
    // sub-scans.
    block->Install();
    if (storedPreview) {
        block->processing->Run();
        block->processing->AfterRun();
    }
    return block;
}

// Copies the whole record, knowledge base included, as the lower bound an image-scan run is
// compared with. ClobberMemory makes the compiler treat the written bytes as needed.
void CopyRecord(benchmark::State& state) {
    std::vector<std::uint8_t> in(Layout::kSize), out(Layout::kSize);
    FillRecord(in.data(), 1);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
}

void ImageScanRun(benchmark::State& state) {
    ImageDocument image;
    image.Build<RZDirBuilderImagescan>();
    FillRecord(RecordOf(image.kernel.GetDataHolder()->GetDirectory()), 1);
    image.Install();
    for (auto _ : state) {
        // Without this call only the first iteration would do the filtering. It lies inside the
        // loop, so its own cost is part of the figure.
        image.processing->Connect(); // forgets the filter result
        benchmark::DoNotOptimize(image.processing->RunImage());
    }
}

void BlockAssembly(benchmark::State& state) {
    const auto block = MakeBlock(false);
    for (auto _ : state) {
        block->processing->Connect(); // forgets the cached block
        benchmark::DoNotOptimize(block->processing->RunImage());
    }
}

void BlockFromStoredPreview(benchmark::State& state) {
    const auto block = MakeBlock(true);
    for (auto _ : state) {
        // Drops the cached block here as well; otherwise later iterations would measure the cache
        // and not the stored preview.
        block->processing->Connect();
        benchmark::DoNotOptimize(block->processing->RunImage());
    }
}

BENCHMARK(CopyRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImageScanRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlockAssembly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlockFromStoredPreview)->Unit(benchmark::kMicrosecond);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        std::printf("\nRebar-scan processing; time over the baseline's time\n");
        Print("image-scan run / copy of its raw record", "ImageScanRun", "CopyRecord");
        // The image-scan run, measured above, is now the baseline. A ratio of 9 here would mean
        // that each sub-scan costs as much as a full run of its own.
        Print("block of nine sub-scans / image-scan run", "BlockAssembly", "ImageScanRun");
        Print("block from its stored preview / image-scan run", "BlockFromStoredPreview", "ImageScanRun");
    }

private:
    // Leaves the line out unless both times are above zero, so a division by zero cannot occur.
    void Print(const char* what, const char* measured, const char* baseline) const {
        const double time = TimeOf(measured), base = TimeOf(baseline);
        if (time > 0.0 && base > 0.0)
            std::printf("  %-48s %9.2f us / %9.2f us = %8.2f\n", what, time, base, time / base);
    }
};

} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
