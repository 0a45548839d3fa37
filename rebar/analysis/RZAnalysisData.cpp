/*
 * Writes every field the record declares, so a reused record carries nothing over from its last
 * line; borrowed buffers are let go, not freed.
 */
#include "rebar/analysis/RZAnalysisData.h"

#include "rebar/kbase/BuiltInKnowledgeBase.h"

namespace MIREL {

void RZAnalysisData::init() {
    sampleCount = 0;
    channel = 0;
    diameterCode = 254;
    samples = nullptr;
    reserved = 0;
    knowledgeBase = BuiltInKnowledgeBase::Default();
    step = 1.5f;
    depthOffset = 0.0f;
    calibration = DefaultCalibrationRecord();
    useCalibration = false;
    prepared = false;
}

} // namespace MIREL
