#pragma once

#include "src/Imaging/Algo.h"
#include "src/Imaging/AlgoJsonParamsBase.h"
#include "src/Imaging/AlgoParamAutoGain.h"
#include "src/Imaging/GainProgression.h"
#include "src/Imaging/TPXExport.h"

#include "ipp/Array2D.h"

#include <string>

namespace TPX {

// Brings the volume to a displayable amplitude range after background
// removal. Standard mode: a depth gain curve per channel kind, then every
// A-scan scaled by the maximum of its envelope. Deep mode: every A-scan
// divided by its smoothed envelope, then a deep gain curve.
class TPX_EXPORT AlgoAutoGain : public Algo<AlgoParamAutoGain> {
public:
    // Built-in curves as [sample, dB] pairs, sample numbers from 1.
    static const char* const defaultGainStdMono;
    static const char* const defaultGainStdBi;
    static const char* const defaultGainDeepMono;
    static const char* const defaultGainDeepBi;
    static constexpr bool defaultSmoothNormalization = false;
    static constexpr bool defaultSmoothNormEnvelope = false;

    // Tuning values only the configuration sets, read again at every run.
    class TPX_EXPORT InternalAlgoParams : public AlgoJsonParamsBase<AlgoAutoGain> {
    public:
        InternalAlgoParams(const AlgoAutoGain* owner, const std::string& config);
        void Parse() override;

        GainProgression GainStdMono;
        GainProgression GainStdBi;
        GainProgression GainDeepMono;
        GainProgression GainDeepBi;
        bool SmoothNormalization = defaultSmoothNormalization;
        bool SmoothNormEnvelope = defaultSmoothNormEnvelope;
    };

    explicit AlgoAutoGain(const std::string& name = "AutoGain");
    ~AlgoAutoGain() override;

    // Traces outside each B-scan's valid range come out 0. Fails with -11
    // for a B-scan count that is no multiple of 5 or 7, with -9 for MaxAmp 0
    // in the deep mode, both before anything is written.
    void Execute(const float* in, const ImageProps& inProps, float* out,
                 const ImageProps& outProps) const override;
    // "MaxAmpDeep" (else "MaxAmp"), "HalfLenTriangle", "UseDeepGain" (else
    // "UseProgressiveGain").
    void ParseParamsFromJsonConfig() override;

    const InternalAlgoParams* GetInternalAlgoParams() const { return internal_.Get(); }
    void RefreshInternalAlgoParams() const { internal_.Refresh(this); }

protected:
    using Matrix = IPP::Array2D<Ipp32f>; // one A-scan per row

    static void ApplyGain(Matrix& data, const GainProgression& gain);
    static void AscanEqualization(const Matrix& src, Matrix& dst, int halfLen, bool smoothNormalization,
                                  bool smoothNormEnvelope);
    static void AmplitudeCorrectionDeepVersion(const Matrix& src, Matrix& dst, int halfLen, float maxAmp);
    // Smooths in place with a triangle of 2 halfLen + 1 weights summing to 1.
    static void TriangleSmoothing(float* data, int length, int halfLen);

private:
    // AscanEqualization of the A-scans of src each multiplied by gain (one
    // factor per sample; none when null) first.
    static void EqualizeGained(const Matrix& src, const float* gain, Matrix& dst, int halfLen,
                               bool smoothNormalization, bool smoothNormEnvelope);

    mutable InternalParamsSlot<InternalAlgoParams> internal_;
};

} // namespace TPX
