#pragma once

#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/analysis/RZAnalysisModuleMR50.h"
#include "rebar/kernel/DocumentModules.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace VKF {
class ERDResult_Area;
}

namespace MIREL {

class IActiveImageScanModel;
class RZXAGeneric;

// Calibration of the knowledge base to one scanner and one concrete: the
// line under the cursor is analysed again on all seven channels, the bar
// found there must agree with the reference the user entered, and each
// channel gets an amplitude and a width factor. Until a calibration
// succeeds, the calibration the scan had stays as it was.
class RZDCImageScanGeneric : public ARZDocumentCalibration {
public:
    static constexpr std::size_t kChannels = 7;
    static constexpr std::size_t kRecordSize = 136;
    using Record = std::array<std::uint8_t, kRecordSize>;

    enum Result : std::int32_t { kCalibrated = 0, kNoBar = 1, kDisagrees = 2, kRunning = 4 };

    // What one channel's analysis found in the window.
    struct ChannelFit {
        bool valid = false;
        std::uint8_t code = 254;
        double cover = 0.0;
        double amplitude = 0.0; // mean of the bars in the window
        double width = 0.0;
    };
    // A fitted bar of the window and the one before it on the line.
    struct SeenBar {
        double position, previous, cover;
        std::uint8_t code;
    };
    static constexpr double kNoPreviousBar = -1000.0;
    struct Window {
        double lo, hi;
    };

    explicit RZDCImageScanGeneric(AKernel* kernel = nullptr);
    const char* GetName() const override { return "DocumentCalibration.ImageScan.Generic"; }

    // IDocumentCalibration.
    bool HasCalibration() override;
    bool IsCalibrationUsed() override;
    void Run() override;
    void Reset() override;
    void Start() override { StartThread(); }
    std::int32_t GetResult() override { return result_; }
    void SwitchOn() override;
    void SwitchOff() override;

    // Document operations.
    virtual void ClearDocument();
    void AttachToKernel() override;
    virtual bool CanCalibrate();
    virtual bool PrepareLine(std::uint8_t line);
    virtual void ConnectResults();

    // The scan line and the position along it of a result entry.
    static std::uint8_t LineOf(std::uint8_t orientation, float x, float y);
    static double PositionOf(std::uint8_t orientation, float x, float y);
    static Window WindowAround(double position);
    // The mean of the channels' codes, rounded half up.
    static std::uint8_t CommonCode(const std::vector<std::uint8_t>& codes);
    // Every bar of a channel's window must match the channel's code and
    // cover and lie at least a cover away from the bar before it.
    static bool BarsAgree(const std::vector<SeenBar>& bars, const std::uint8_t* knowledgeBase,
                          std::uint8_t code, double cover);
    static float DiameterOf(const std::uint8_t* knowledgeBase, std::uint8_t code);

    const Record& GetWorkingRecord() const { return working_; }
    const RZAnalysisData& GetChannelData(std::size_t channel) const { return data_[channel]; }

protected:
    int Run(void* argument) override;
    // Fills the seven channel records from one line of samples.
    // Classic records keep the samples of a reversed line in mirrored
    // channel order; MR50 records keep them in order and mirror the
    // knowledge-base channel instead.
    bool TakeLine(const std::uint8_t* knowledgeBase, const std::uint8_t* raw, bool classic, float depthOffset,
                  std::uint8_t line);
    void DeleteChannels();
    void SetResult(std::int32_t result) { result_ = result; }

    RZXAGeneric* adapter_ = nullptr;
    VKF::ERDResult_Area* results_ = nullptr;
    IActiveImageScanModel* model_ = nullptr;
    IDocumentAnalysis* analysis_ = nullptr;

private:
    // The calibration a failed run puts back.
    struct Saved {
        bool held = false;
        Record record{};
        bool used = false;
        std::uint8_t diameterIndex = 254;
        bool diameterUse = false;
        bool modelUsed = false;
    };
    bool IsSwitchedOn() const;
    Saved SaveCalibration();
    void RestoreCalibration(const Saved& saved);
    std::int32_t Calibrate(float x, float y, std::uint8_t referenceCode, double referenceCover);
    ChannelFit AnalyseChannel(std::size_t channel, const Window& window);
    void ComputeFactors(const std::array<ChannelFit, kChannels>& fits, std::uint8_t referenceCode,
                        double referenceCover, std::uint8_t code, double cover);

    std::array<std::unique_ptr<RZAnalysisModuleMR50>, kChannels> modules_;
    std::array<RZAnalysisData, kChannels> data_;
    Record working_{};
    std::int32_t result_ = kCalibrated;
};

} // namespace MIREL
