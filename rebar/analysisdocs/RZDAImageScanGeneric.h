#pragma once

#include "rebar/analysisdocs/AnalysisInputs.h"

#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/analysis/RZAnalysisModuleMR50.h"
#include "rebar/kernel/DocumentModules.h"

#include <array>
#include <cstdint>
#include <memory>

namespace VKF {
class ERDResult_Area;
}

namespace MIREL {

class IActiveImageScanModel;
class RZXAGeneric;

// The bar analysis of an image scan's tracks. A track is one channel of one
// line: lines 0-3 give the row tracks, lines 4-7 the column tracks, track
// t = line * 7 + channel, lying t * 600 / 28 + 10 mm across the scan. By
// default the row and column track under the cursor are analysed, in a full
// analysis all 56 in an order that spreads early results over the scan.
class RZDAImageScanGeneric : public ARZDocumentAnalyse {
public:
    static constexpr std::uint32_t kTracks = 28;
    static constexpr std::array<std::uint8_t, kTracks> kFullOrder = {
        17, 10, 24, 3, 15, 12, 19, 8, 22, 5, 26, 1, 16, 11, 18, 9, 23, 4, 25, 2, 14, 13, 20, 7, 21, 6, 27, 0};

    explicit RZDAImageScanGeneric(AKernel* kernel = nullptr);
    const char* GetName() const override { return "DocumentAnalysis.ImageScan.Generic"; }

    // Module base.
    void Reset() override;
    void AttachToKernel() override { Connect(); }
    virtual void Connect();

    // IDocumentAnalysis.
    bool HasResults() override;
    bool HasResultEntries() override;
    void Run() override;
    void Start() override;
    void Stop() override;
    void CalibrationUsed() override;
    void CalibrationReset() override;
    bool IsCalibrationApplied() override;
    int ClearResults() override;

    bool SetProgress(int percent) override;

    // Fills the analysis input with one line's channel; false without samples.
    virtual bool PrepareTrack(std::uint8_t line, std::uint8_t channel, std::uint8_t diameter);
    void AnalyseRowTrack(std::uint32_t track, std::uint8_t diameter);
    void AnalyseColumnTrack(std::uint32_t track, std::uint8_t diameter);

    static float TrackPosition(std::uint32_t track);
    static std::uint8_t Quality(std::uint32_t channel, float x, float y);

    const RZAnalysisData& GetAnalysisData() const { return data_; }
    VKF::ERDResult_Area* GetResultRecord() const { return results_; }

protected:
    int Run(void* argument) override;
    // The area result record of the adapter's current scan.
    VKF::ERDResult_Area* TakeResultRecord();
    void RestoreDefaults() { data_.init(); }
    // One image scan's tracks: the cursor's two or, asked for, all.
    void RunImageScan();
    bool IsFullAnalysisRunning() const { return full_ != 0; }
    // The percent the listeners and the stored progress see for step v of 56.
    virtual void StoreFullProgress(int step);
    void StoreAndNotify(long long stored, int notified);

    // Takes knowledge base and calibration from the adapter on the first
    // call since connect or reset, the given samples every call, and hands
    // the record to the module.
    bool TakeTrack(const std::uint8_t* knowledgeBase, const std::uint16_t* samples, std::size_t count,
                   std::uint8_t channelIndex, std::uint8_t diameter);

    RZXAGeneric* adapter_ = nullptr;
    VKF::ERDResult_Area* results_ = nullptr;
    IActiveImageScanModel* model_ = nullptr;
    RZAnalysisData data_;

private:
    enum class Direction { kRow, kColumn };
    void AnalyseTrack(Direction direction, std::uint32_t track, std::uint8_t diameter);

    void RefreshCalibration();

    std::unique_ptr<RZAnalysisModuleMR50> module_;
    AnalysisInputs::CalibrationCopy calibration_{};
    std::uint8_t full_ = 0;
};

} // namespace MIREL
