#pragma once

#include "src/Imaging/Algo.h"
#include "src/Imaging/AlgoJsonParamsBase.h"
#include "src/Imaging/AlgoParamMigration.h"
#include "src/Imaging/TPXExport.h"

#include <string>

namespace TPX {

// Stolt migration: each B-scan is taken into the frequency-wavenumber domain
// with one 2-D FFT, every spectrum value is moved from its recorded frequency
// to the vertical wavenumber of a constant-velocity medium, and one inverse
// FFT brings the migrated B-scan back. The output starts at TimeZero.
class TPX_EXPORT AlgoFkMigration : public Algo<AlgoParamFkMigration> {
public:
    static constexpr int defDepthSpectrumSizeExtension = 0;
    static constexpr float defDipMax = 85.0f;
    static constexpr float defDipWidth = 5.0f;
    static constexpr int defInterpolationMethod = 1;
    static constexpr float defMaxMigFreqRel = 0.6f;
    static constexpr float defHarlanThreshold = 0.1f;

    // The tuning values, re-read from the configuration at every run; limits
    // are applied where the values are used.
    class TPX_EXPORT InternalAlgoParams : public AlgoJsonParamsBase<AlgoFkMigration> {
    public:
        InternalAlgoParams(const AlgoFkMigration* owner, const std::string& config);
        ~InternalAlgoParams() override;

        void Parse() override;

        // Extra doublings of the time-axis transform length.
        int DepthSpectrumSizeExtension = defDepthSpectrumSizeExtension;
        bool UseFrequencyMask = true;
        bool UseDipMask = true;
        // Steepest dip kept and the width of the dip edge, in degrees.
        float DipMax = defDipMax;
        float DipWidth = defDipWidth;
        // 1: windowed-sinc interpolation between frequency bins, any other
        // value linear.
        int InterpolationMethod = defInterpolationMethod;
        // Highest migrated frequency relative to the Nyquist frequency.
        float MaxMigFreqRel = defMaxMigFreqRel;
        // Fraction of a bin below which the sinc interpolation takes the
        // lower bin as it is.
        float HarlanThreshold = defHarlanThreshold;
    };

    explicit AlgoFkMigration(const std::string& name = "FkMigration");
    AlgoFkMigration(const AlgoFkMigration&) = default;
    AlgoFkMigration& operator=(const AlgoFkMigration&) = default;
    ~AlgoFkMigration() override;

    // Every trace is migrated whatever the valid ranges say. Throws
    // Exception::CalcError as MigrationRules::Check says, code 99 for a
    // transform that cannot be made.
    void Execute(const float* in, const ImageProps& inProps, float* out,
                 const ImageProps& outProps) const override;
    ImageProps GetAdjustedImageDimensions(const ImageProps& inProps) const override;

    // Null before the first run.
    const InternalAlgoParams* GetInternalAlgoParams() const { return internal_.Get(); }
    void RefreshInternalAlgoParams() const { internal_.Refresh(this); }

private:
    // Rebuilt by every Execute, which is const for its callers.
    mutable InternalParamsSlot<InternalAlgoParams> internal_;
};

} // namespace TPX
