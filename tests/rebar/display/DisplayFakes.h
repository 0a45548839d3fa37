#pragma once

#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/display/ARZDDWinDisplay.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/kernel/ProcessingInterfaces.h"
#include "rebar/processing/IDPPreview.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/vkf/RZVKFDataHolder.h"

#include <cstdint>
#include <memory>
#include <vector>

// Processing documents that hand the display documents exactly the levels,
// thumbnails and covers a test sets, in a kernel of their own.
namespace DisplayTest {

class FakeProcessing : public MIREL::ARZDocumentProcessing {
public:
    FakeProcessing() : ARZDocumentProcessing(nullptr) {}
    const char* GetName() const override { return "Fake"; }
    void AttachToKernel() override {}
    void Run() override {}
    void AfterRun() override {}
};

class FakeImageProcessing : public FakeProcessing, public MIREL::IDPImageScan {
public:
    const std::uint8_t* GetImage() override { return levels.empty() ? nullptr : levels.data(); }
    float GetCrossSection(std::int32_t, bool) override { return 0.0f; }
    void FillSignedCrossSection(std::int32_t, bool) override {}
    const std::uint16_t* GetCrossSectionData() override { return nullptr; }
    void SetDepthCut(float, bool) override {}
    float GetDepthCut() override { return 0.0f; }
    void ShowDepthCut(bool) override {}
    bool IsDepthCutShown() override { return false; }
    const std::uint8_t* GetDepthMap() override { return nullptr; }
    bool ComputeDepthMap() override { return false; }
    void UpdateOverlay(bool) override {}
    const std::uint8_t* GetOverlay() override { return nullptr; }
    bool IsOverlayValid() override { return false; }

    // 198 x 198 levels, row-major.
    std::vector<std::uint8_t> levels = std::vector<std::uint8_t>(198 * 198, 0);
};

template <typename Interface> class FakePreviewProcessing : public FakeProcessing, public Interface {
public:
    const std::uint8_t* GetThumbnail() override { return data.empty() ? nullptr : data.data(); }
    int GetThumbnailWidth() override { return width; }
    int GetThumbnailHeight() override { return height; }

    std::vector<std::uint8_t> data;
    int width = 33;
    int height = 33;
};
using FakeImagePreview = FakePreviewProcessing<MIREL::IDPImageScanPreview>;
using FakeQuickPreview = FakePreviewProcessing<MIREL::IDPQuickScanPreview>;

class FakeQuickProcessing : public FakeProcessing, public MIREL::IDPQuickScan {
public:
    const std::uint16_t* GetCovers() override { return covers.data(); }
    void SetDiameterIndex(std::uint8_t) override {}
    std::uint8_t GetDiameterIndex(bool) override { return 2; }
    std::uint16_t GetLength() override { return length; }
    std::uint16_t GetNominalLength() override { return length; }
    bool IsReversed() override { return reversed; }
    std::uint16_t GetCount() override { return static_cast<std::uint16_t>(covers.size()); }
    bool GetKindFlag() override { return mirror; }
    const std::vector<std::uint16_t>& GetGapPositions() override { return bars; }

    // n samples of "no cover" (off the picture).
    void SetSamples(std::size_t n) { covers.assign(n, 100); }

    std::vector<std::uint16_t> covers;
    std::vector<std::uint16_t> bars;
    std::uint16_t length = 1000;
    bool reversed = false;
    bool mirror = false;
};

// A kernel with a fake processing document and one display document,
// connected as after a load.
template <typename Display, typename Processing> struct DisplaySetup {
    DisplaySetup() {
        kernel.CreateDefaultModules();
        auto module = std::make_unique<Processing>();
        processing = module.get();
        kernel.SetProcessingDocument(std::move(module), true);
        auto shown = std::make_unique<Display>(&kernel);
        display = shown.get();
        kernel.SetDisplayDocument(std::move(shown), true);
    }
    DisplaySetup(const DisplaySetup&) = delete;
    DisplaySetup& operator=(const DisplaySetup&) = delete;

    // An empty MR50 quick-scan document with its adapter.
    MIREL::RZXAQuickScan* AddQuickDocument() {
        MIREL::RZDirBuilderQuickScan(kernel.GetDataHolder()->GetDirectory(), kernel.GetLibrary()).Build();
        kernel.SetAdapter(std::make_unique<MIREL::RZXAQuickScan>(&kernel), true);
        kernel.GetAdapter()->AttachToKernel();
        return dynamic_cast<MIREL::RZXAQuickScan*>(kernel.GetAdapter());
    }
    // A quick-scan document whose line result holds a full analysis of the
    // given bars (position, cover in millimetres).
    void AddAnalysedLine(const std::vector<std::pair<float, float>>& bars) {
        VKF::ERDResult_Line* line = AddQuickDocument()->GetLineResultRecord();
        for (const auto& [position, cover] : bars) {
            VKF::LineResultEntry entry;
            entry.position = position;
            entry.cover = cover;
            line->AddResult(entry);
        }
        line->GetLineResults().SetLineCodes(254, 2);
    }
    // Connects the display to the partner as the kernel does after a load.
    Display& Connected() {
        display->Connect();
        return *display;
    }
    // The picture of a first request, null when drawing failed.
    const MIREL::GreyBitmap* Drawn() { return MIREL::GreyBitmap::FromHandle(Connected().GetBitmap()); }

    MIREL::RZKernel kernel;
    Processing* processing = nullptr;
    Display* display = nullptr;
};

} // namespace DisplayTest
