#pragma once

#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>

namespace MIREL {

class ARZAnaAnalysisData;
class IKernelUserInterface;
class IProcessingStatusProtocoll;

// A bar found or given on the line, 8 bytes.
struct RZAnaEstimatedBar {
    float position = 0.0f; // mm
    std::uint8_t code = 254;
    std::uint8_t reserved[3] = {};
};

// A fitted bar, 16 bytes.
struct RZAnaResultBar {
    float position = 0.0f; // mm
    float cover = 0.0f;    // mm
    std::uint8_t code = 254;
    std::uint8_t reserved[7] = {};
};

static_assert(sizeof(RZAnaEstimatedBar) == 8 && sizeof(RZAnaResultBar) == 16);

// The bar analysis of one channel's line, as the documents drive it.
class IRZAnalyseModule {
public:
    enum Result : int { kDone = 0, kInvalidData = 1, kCancelled = 2 };

    virtual void setAnalysisData(ARZAnaAnalysisData* data) = 0;
    virtual void setAnalysisDataAndClear(ARZAnaAnalysisData* data) = 0;
    virtual const RZAnaVector<RZAnaEstimatedBar>& getEstimatedRebarDiamAndPositions() = 0;
    virtual void setEstimatedRebarDiamAndPositions(const RZAnaVector<RZAnaEstimatedBar>& bars) = 0;
    virtual int analyseRebars(IProcessingStatusProtocoll* protocol) = 0;
    virtual const RZAnaVector<RZAnaResultBar>& getResults() = 0;
    virtual ~IRZAnalyseModule() = default;
    virtual void setUserInterface(IKernelUserInterface* ui) = 0;
};

} // namespace MIREL
