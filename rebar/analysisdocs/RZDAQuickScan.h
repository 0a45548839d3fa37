#pragma once

#include "rebar/analysisdocs/AnalysisInputs.h"

#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/analysis/RZAnalysisModuleMR50.h"
#include "rebar/kernel/DocumentModules.h"

#include <array>
#include <cstdint>
#include <memory>

namespace VKF {
class ERDResult_Line;
}

namespace MIREL {

class IDPQuickScan;
class RZXAQuickScanKind;

// The bars along a quick scan's line: the full analysis through the bar
// analysis module, and the profile analysis that reads bars off the
// processing document's covers when an analysis is stopped.
class RZDAQuickScan : public ARZDocumentAnalyse {
public:
    static constexpr std::uint16_t kInvalidCover = 65535;

    explicit RZDAQuickScan(AKernel* kernel = nullptr);
    const char* GetName() const override { return "DocumentAnalysis.QuickScan.MR50"; }

    void Reset() override;
    void AttachToKernel() override { Connect(); }
    virtual void Connect();

    bool HasResults() override;
    bool HasResultEntries() override;
    void AnalyseProfile() override;
    void Run() override;
    void Start() override;
    void Stop() override { AnalyseProfile(); }
    void CalibrationUsed() override;
    void CalibrationReset() override;
    bool IsCalibrationApplied() override;
    int ClearResults() override { return 0; }

    const RZAnalysisData& GetAnalysisData() const { return data_; }

protected:
    int Run(void* argument) override;
    // Knowledge base (first run only), samples, count and depth offset of
    // the kind; false without raw data.
    virtual bool FillInput(bool first);
    // Profile bars run from the end of a reversed line.
    virtual bool MirrorsReversed() const { return false; }
    // The knowledge base the profile analysis lists the diameters of.
    virtual const std::uint8_t* ProfileKnowledge();

    RZXAQuickScanKind* adapter_ = nullptr;
    IDPQuickScan* processing_ = nullptr;
    VKF::ERDResult_Line* results_ = nullptr;
    RZAnalysisData data_;

private:
    void TakeCalibration();
    void AddProfileBar(std::size_t index, std::size_t count, std::uint16_t cover, double start, double step,
                       std::uint8_t code);

    void RefreshCalibration();

    std::unique_ptr<RZAnalysisModuleMR50> module_;
    AnalysisInputs::CalibrationCopy calibration_{};
};

// Classic (MT40) quick scans.
class RZDAQuickScanClassic : public RZDAQuickScan {
public:
    explicit RZDAQuickScanClassic(AKernel* kernel = nullptr);
    const char* GetName() const override { return "DocumentAnalysis.QuickScan.Classic"; }
    void Reset() override;

protected:
    bool FillInput(bool first) override;
    bool MirrorsReversed() const override { return true; }
    const std::uint8_t* ProfileKnowledge() override;

private:
    std::array<std::uint8_t, 13720> knowledge_{};
};

} // namespace MIREL
