#pragma once

#include <cstdint>

namespace MIREL {

// What an analysis module is handed.
class ARZAnaAnalysisData {
public:
    virtual ~ARZAnaAnalysisData() = default;
};

// One line of one channel with the knowledge base and calibration it is
// analysed against. The pointers are not owned.
class RZAnalysisData : public ARZAnaAnalysisData {
public:
    RZAnalysisData() { RZAnalysisData::init(); }
    // Back to the defaults: no samples, channel 0, the built-in knowledge base
    // and the default calibration, step 1.5 mm.
    virtual void init();

    std::uint16_t sampleCount = 0;
    std::uint8_t channel = 0;
    std::uint8_t diameterCode = 254; // for the documents; the module does not read it
    const std::uint16_t* samples = nullptr;
    std::uint32_t reserved = 0;
    const std::uint8_t* knowledgeBase = nullptr; // 13720-byte MR50 layout
    float step = 1.5f;                           // mm per sample
    float depthOffset = 0.0f;                    // mm, taken off every knowledge-base depth
    const std::uint8_t* calibration = nullptr;   // 136-byte calibration record
    bool useCalibration = false;
    bool prepared = false;
};

} // namespace MIREL
