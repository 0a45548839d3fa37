/*
 * Builds module sets directly through RZTypeBuilder, without loading a file, and checks what ends
 * up in the kernel. The Kernel helper joins a real kernel to a builder and writes the six
 * installed modules as one line of names, which the main test compares for each kind in full and
 * preview form. The other tests cover kinds without a set, creators registered at run time, and
 * the scan type the builder remembers between calls.
 */
#include "rebar/core/RZKernel.h"
#include "rebar/kernel/IActiveBlockScanModel.h"
#include "rebar/kernel/IActiveQuickScanModel.h"
#include "rebar/typebuilder/RZTypeBuilder.h"
#include "rebar/vkf/RZVKFDataHolder.h"

#include <gtest/gtest.h>

#include <string>

// The type builder: which module set each scan kind gets, full and for a
// preview, and what a kind without a set leaves in the kernel.
namespace {

using MIREL::RZTypeBuilder;

// A kernel with a builder under test. The raw pointer is taken before the move, and it stays
// usable because the kernel then holds the module.
struct Kernel {
    Kernel() {
        kernel.CreateDefaultModules();
        auto module = std::make_unique<RZTypeBuilder>(&kernel);
        builder = module.get();
        kernel.SetTypeBuilder(std::move(module), true);
    }
    // A missing module becomes "-", so the line of names also shows which places are empty.
    std::string Name(const MIREL::ARZModule* module) const { return module ? module->GetName() : "-"; }
    // The names of adapter, processing, display, analysis and calibration
    // document and model.
    std::string Set() const {
        return Name(kernel.GetAdapter()) + " " + Name(kernel.GetProcessingModule()) + " " +
               Name(kernel.GetDisplayModule()) + " " + Name(kernel.GetAnalysisModule()) + " " +
               Name(kernel.GetCalibrationModule()) + " " + Name(kernel.GetModelModule());
    }

    MIREL::RZKernel kernel;
    RZTypeBuilder* builder = nullptr;
};

TEST(TypeBuilder, EveryKindBuildsItsNamedSet) {
    // Image and block kinds share the first preview set, quick kinds the second. Both end in a
    // blank because the model name is added later: a preview keeps the model of its own kind.
    const std::string imagePreview = "VKFAdapter.ImageScan.Preview DocumentProcessing.ImageScan.Preview "
                                     "DocumentDisplay.ImageScan.Preview.Win - - ";
    const std::string quickPreview = "VKFAdapter.QuickScan.Preview DocumentProcessing.QuickScan.Preview "
                                     "DocumentDisplay.QuickScan.Preview.Win - - ";
    const struct {
        std::uint16_t kind;
        const char* full;
        // A reference to one of the two strings above, which must outlive the table.
        const std::string& preview;
        const char* model;
    } cases[] = {
        {1,
         "VKFAdapter.ImageScan.Classic DocumentProcessing.ImageScan.Classic "
         "DocumentDisplay.ImageScan.Generic.Win "
         "DocumentAnalysis.ImageScan.Classic DocumentCalibration.ImageScan.Classic ",
         imagePreview, "Model.ImageScan.Classic"},
        {2,
         "VKFAdapter.QuickScan.Classic DocumentProcessing.QuickScan.Classic "
         "DocumentDisplay.QuickScan.Generic.Win "
         "DocumentAnalysis.QuickScan.Classic - ",
         quickPreview, "Model.QuickScan.Classic"},
        {4,
         "VKFAdapter.ImageScan.MR50 DocumentProcessing.ImageScan.MR50 DocumentDisplay.ImageScan.Generic.Win "
         "DocumentAnalysis.ImageScan.MR50 DocumentCalibration.ImageScan.MR50 ",
         imagePreview, "Model.ImageScan.MR50"},
        {5,
         "VKFAdapter.QuickScan.MR50 DocumentProcessing.QuickScan.MR50 DocumentDisplay.QuickScan.Generic.Win "
         "DocumentAnalysis.QuickScan.MR50 - ",
         quickPreview, "Model.QuickScan.MR50"},
        {6,
         "VKFAdapter.BlockScan.MR50 DocumentProcessing.BlockScan.MR50 DocumentDisplay.ImageScan.Generic.Win "
         "DocumentAnalysis.BlockScan.MR50 DocumentCalibration.BlockScan.MR50 ",
         imagePreview, "Model.BlockScan.MR50"},
        {7,
         "VKFAdapter.BlockScan.Test DocumentProcessing.BlockScan.Test DocumentDisplay.ImageScan.Generic.Win "
         "DocumentAnalysis.BlockScan.Test DocumentCalibration.BlockScan.Classic ",
         imagePreview, "Model.BlockScan.Test"},
    };
    Kernel k;
    // One kernel goes through all the rows, full and then preview. The "- -" of a preview
    // therefore also proves that the analysis and calibration modules of the full set just built
    // are gone.
    for (const auto& c : cases) {
        EXPECT_TRUE(k.builder->BuildForScanType(c.kind, false)) << c.kind;
        EXPECT_EQ(k.Set(), c.full + std::string(c.model)) << c.kind;
        EXPECT_TRUE(k.builder->BuildForScanType(c.kind, true)) << c.kind;
        EXPECT_EQ(k.Set(), c.preview + c.model) << c.kind;
    }
}

TEST(TypeBuilder, KindsWithoutSetKeepThePreviousModules) {
    Kernel k;
    ASSERT_TRUE(k.builder->BuildForScanType(4, false));
    const MIREL::ARZVKFAdapter* adapter = k.kernel.GetAdapter();
    // 65536 + 4 has the same low 16 bits as kind 4, so it would wrongly build that set if the kind
    // were narrowed before the check.
    for (const std::uint32_t kind : {0u, 3u, 8u, 9u, 10u, 9999u, 65536u + 4u}) {
        EXPECT_FALSE(k.builder->BuildForScanType(kind, false)) << kind;
        // Compares addresses and not names: the adapter must be the same object, not an equal one
        // built again.
        EXPECT_EQ(k.kernel.GetAdapter(), adapter) << kind;
        EXPECT_FALSE(k.kernel.IsModuleSetIncomplete()) << kind;
    }
    // The builder reports no scan type after the last refused kind, although the modules of kind 4
    // are still in the kernel. The two must not be taken for one state.
    EXPECT_EQ(k.builder->GetScanType(), RZTypeBuilder::kNoScanType);
}

TEST(TypeBuilder, PreviewOfABlockScanHasTheBlockModelAndNoAnalysis) {
    Kernel k;
    ASSERT_TRUE(k.builder->BuildForScanType(6, true));
    // The cast tells the block model from a plain image model, which the display module cannot do:
    // its name is the one image previews have.
    EXPECT_NE(dynamic_cast<MIREL::IActiveBlockScanModel*>(k.kernel.GetActiveModel()), nullptr);
    EXPECT_EQ(k.kernel.GetAnalysisDocument(), nullptr);
    EXPECT_EQ(k.kernel.GetCalibrationDocument(), nullptr);
    EXPECT_STREQ(k.kernel.GetDisplayModule()->GetName(), "DocumentDisplay.ImageScan.Preview.Win");
}

TEST(TypeBuilder, FullQuickScanIsCompleteWithoutCalibration) {
    Kernel k;
    EXPECT_TRUE(k.builder->BuildForScanType(5, false));
    EXPECT_EQ(k.kernel.GetCalibrationDocument(), nullptr);
    EXPECT_NE(k.kernel.GetAnalysisDocument(), nullptr);
    EXPECT_NE(dynamic_cast<MIREL::IActiveQuickScanModel*>(k.kernel.GetActiveModel()), nullptr);
    // A quick scan has no calibration document by design of its set, so the empty place must not
    // count as an incomplete set.
    EXPECT_FALSE(k.kernel.IsModuleSetIncomplete());
}

// A creator that delivers no entry. A build that succeeds although this one is registered cannot
// have used it.
std::unique_ptr<MIREL::ARZTypeBuilderEntry> NoEntry(MIREL::AKernel*) { return nullptr; }

TEST(TypeBuilder, RegisteredCreatorsServeOnlyKindsBeyondTheTable) {
    Kernel k;
    // A null creator is refused and leaves nothing registered, which is why kind 12 still fails to
    // build further down.
    EXPECT_FALSE(k.builder->RegisterBuilder(12, nullptr));
    // Registering for a kind of the built-in table is accepted but has no effect on the build:
    // kind 4 succeeds, while NoEntry would have made it fail.
    EXPECT_TRUE(k.builder->RegisterBuilder(4, NoEntry));
    EXPECT_TRUE(k.builder->BuildForScanType(4, false));
    EXPECT_FALSE(k.builder->BuildForScanType(12, false));
    EXPECT_TRUE(k.builder->RegisterBuilder(12, MIREL::CreateEntryOf<MIREL::RZTBWinQuickScan>));
    EXPECT_TRUE(k.builder->BuildForScanType(12, false));
    EXPECT_STREQ(k.kernel.GetDisplayModule()->GetName(), "DocumentDisplay.QuickScan.Generic.Win");
    EXPECT_TRUE(k.builder->UnregisterBuilder(12));
    // The second removal finds nothing and says so, and the kind is then unknown again.
    EXPECT_FALSE(k.builder->UnregisterBuilder(12));
    EXPECT_FALSE(k.builder->BuildForScanType(12, false));
    // 9999 has no set by itself, as tested above, but it can be given one like other free kinds.
    EXPECT_TRUE(k.builder->RegisterBuilder(9999, MIREL::CreateEntryOf<MIREL::RZTBWinImageScan>));
    EXPECT_TRUE(k.builder->BuildForScanType(9999, true));
}

TEST(TypeBuilder, ANullEntryBuildsNothingAndResetForgetsTheKind) {
    Kernel k;
    ASSERT_TRUE(k.builder->RegisterBuilder(20, NoEntry));
    EXPECT_FALSE(k.builder->BuildForScanType(20, false));
    // The kind is remembered even though its build failed, until Reset clears it.
    EXPECT_EQ(k.builder->GetScanType(), 20);
    k.builder->Reset();
    EXPECT_EQ(k.builder->GetScanType(), RZTypeBuilder::kNoScanType);
    EXPECT_STREQ(k.builder->GetName(), "RZTypeBuilder");
    // A builder without a kernel has nowhere to install modules, so even a kind from the table
    // fails.
    EXPECT_FALSE(RZTypeBuilder().BuildForScanType(4, false));
}

} // namespace
