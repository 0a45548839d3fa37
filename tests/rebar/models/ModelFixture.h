#pragma once

#include "rebar/core/RZKernel.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/kernel/DocumentModules.h"
#include "rebar/kernel/IKernelUserInterface.h"
#include "rebar/kernel/ProcessingInterfaces.h"
#include "rebar/vkf/RZVKFDataHolder.h"

#include <memory>
#include <vector>

// A kernel holding a document built by a directory builder, with the
// adapter of its kind, stand-ins for the processing, display and analysis
// documents, and a model; it counts the change messages of the document.
namespace ModelTest {

class CountingUserInterface : public MIREL::IKernelUserInterface {
public:
    void ReportError(const char*, const char*) override {}
    void ReportMessage(const char*, const char*) override {}
    void DocumentChanged() override { ++changes; }
    bool AskSaveModified() override { return false; }
    int changes = 0;
};

class FakeAnalysis : public MIREL::ARZDocumentAnalyse {
public:
    using ARZDocumentAnalyse::ARZDocumentAnalyse;
    const char* GetName() const override { return "Analysis.Fake"; }
    void AttachToKernel() override {}
    bool HasResults() override { return false; }
    bool HasResultEntries() override { return false; }
    void Run() override {}
    std::uint8_t GetProgress() override { return 7; }
    void CalibrationUsed() override { calls.push_back("used"); }
    void CalibrationReset() override { calls.push_back("reset"); }
    std::vector<std::string> calls;
};

// The image and block processing document: depth cut and sub-scan choice.
class FakeBlockProcessing : public MIREL::ARZDocumentProcessing, public MIREL::IDPBlockScan {
public:
    using ARZDocumentProcessing::ARZDocumentProcessing;
    const char* GetName() const override { return "Processing.Fake"; }
    void AttachToKernel() override {}
    void Run() override {}
    void AfterRun() override {}
    const std::uint8_t* GetImage() override { return nullptr; }
    float GetCrossSection(std::int32_t, bool) override { return 1.0f; }
    void FillSignedCrossSection(std::int32_t, bool) override {}
    const std::uint16_t* GetCrossSectionData() override { return nullptr; }
    void SetDepthCut(float depth, bool show) override {
        depth_ = depth > 0.0f ? depth : 0.0f;
        shown_ = depth > 0.0f && show;
    }
    float GetDepthCut() override { return depth_; }
    void ShowDepthCut(bool show) override { shown_ = show; }
    bool IsDepthCutShown() override { return shown_; }
    const std::uint8_t* GetDepthMap() override { return nullptr; }
    bool ComputeDepthMap() override { return true; }
    void UpdateOverlay(bool) override {}
    const std::uint8_t* GetOverlay() override { return nullptr; }
    bool IsOverlayValid() override { return false; }
    void SetSubScan(std::uint8_t index) override { subScan_ = index < 9 ? index : 0; }
    std::uint8_t GetSubScan() override { return subScan_; }
    void SetSingleMode(bool on) override { single_ = on; }
    bool IsSingleMode() override { return single_; }

private:
    float depth_ = 0.0f;
    bool shown_ = false;
    std::uint8_t subScan_ = 0;
    bool single_ = false;
};

class FakeQuickProcessing : public MIREL::ARZDocumentProcessing, public MIREL::IDPQuickScan {
public:
    using ARZDocumentProcessing::ARZDocumentProcessing;
    const char* GetName() const override { return "Processing.QuickFake"; }
    void AttachToKernel() override {}
    void Run() override {}
    void AfterRun() override {}
    const std::uint16_t* GetCovers() override { return nullptr; }
    void SetDiameterIndex(std::uint8_t index) override { indexes.push_back(index); }
    std::uint8_t GetDiameterIndex(bool) override { return 254; }
    std::uint16_t GetLength() override { return length; }
    std::uint16_t GetNominalLength() override { return length; }
    bool IsReversed() override { return reversed; }
    std::uint16_t GetCount() override { return 0; }
    bool GetKindFlag() override { return true; }
    const std::vector<std::uint16_t>& GetGapPositions() override { return gaps_; }

    std::uint16_t length = 1000;
    bool reversed = false;
    std::vector<std::uint8_t> indexes;

private:
    std::vector<std::uint16_t> gaps_;
};

// Keeps the zoom values as given; the window is the free one.
class FakeQuickDisplay : public MIREL::ARZDocumentDisplay, public MIREL::IDDQuickScanZoom {
public:
    using ARZDocumentDisplay::ARZDocumentDisplay;
    const char* GetName() const override { return "Display.QuickFake"; }
    void AttachToKernel() override {}
    void Draw() override {}
    void SetZoom(bool on) override { zoomed_ = on; }
    bool IsZoomed() override { return zoomed_; }
    void SetZoomLevel(std::uint8_t level) override { level_ = level; }
    std::uint8_t GetZoomLevel() override { return level_; }
    void SetZoomPosition(std::int32_t position) override { position_ = position; }
    std::int32_t GetZoomPosition() override { return position_; }
    std::int32_t GetZoomPositionCount() override { return 8; }
    std::int32_t GetZoomStart() override { return static_cast<std::int32_t>(start_); }
    std::int32_t GetZoomEnd() override { return static_cast<std::int32_t>(start_ + width_); }
    bool IsAtStart() override { return start_ <= 0.0f; }
    bool IsAtEnd() override { return false; }
    void SetZoomMode(std::int32_t mode) override { mode_ = mode; }
    std::int32_t GetZoomMode() override { return mode_; }
    void SetFreeZoomStart(float start) override { start_ = start; }
    float GetFreeZoomStart() override { return start_; }
    void SetFreeZoomWidth(float width) override { width_ = width; }
    float GetFreeZoomWidth() override { return width_; }

private:
    bool zoomed_ = false;
    std::uint8_t level_ = 0;
    std::int32_t position_ = 0;
    std::int32_t mode_ = 0;
    float start_ = 0.0f;
    float width_ = 0.0f;
};

// Builds the document with Builder, installs the adapter, the stand-ins
// and the model, and connects them.
template <typename Builder, typename Adapter, typename Model> struct Document {
    Document(bool quickDocuments = false) {
        kernel.CreateDefaultModules();
        kernel.SetUserInterface(&ui);
        Builder(kernel.GetDataHolder()->GetDirectory(), kernel.GetLibrary()).Build();
        kernel.SetAdapter(std::make_unique<Adapter>(&kernel), true);
        auto analysisModule = std::make_unique<FakeAnalysis>(&kernel);
        analysis = analysisModule.get();
        kernel.SetAnalysisDocument(std::move(analysisModule), true);
        if (quickDocuments) {
            auto processingModule = std::make_unique<FakeQuickProcessing>(&kernel);
            quickProcessing = processingModule.get();
            kernel.SetProcessingDocument(std::move(processingModule), true);
            auto displayModule = std::make_unique<FakeQuickDisplay>(&kernel);
            quickDisplay = displayModule.get();
            kernel.SetDisplayDocument(std::move(displayModule), true);
        } else {
            auto processingModule = std::make_unique<FakeBlockProcessing>(&kernel);
            processing = processingModule.get();
            kernel.SetProcessingDocument(std::move(processingModule), true);
        }
        kernel.SetModel(std::make_unique<Model>(&kernel), true);
        kernel.ConnectModules();
        model = dynamic_cast<Model*>(kernel.GetModelModule());
        adapter = dynamic_cast<Adapter*>(kernel.GetAdapter());
        ui.changes = 0;
    }
    ~Document() { kernel.SetUserInterface(nullptr); }

    MIREL::RZKernel kernel;
    CountingUserInterface ui;
    FakeAnalysis* analysis = nullptr;
    FakeBlockProcessing* processing = nullptr;
    FakeQuickProcessing* quickProcessing = nullptr;
    FakeQuickDisplay* quickDisplay = nullptr;
    Model* model = nullptr;
    Adapter* adapter = nullptr;
};

} // namespace ModelTest
