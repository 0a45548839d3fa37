#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class PreProcessScan;

// The processing settings of the analysis: the values the model keeps itself
// (permittivity and its calibration, sampling, depth offset, migration, gain
// mode, sum-up slab) and those only the chains hold. A setter checks its
// value, keeps it and applies it to both chains, X first, and answers whether
// anything changed; what a change then leaves to redo in the scene is read
// from FollowUpsOf, and the model alone redoes it.
class ProcessingSettings {
public:
    // The X direction's chain, then the Y direction's.
    using Chains = std::array<PreProcessScan*, 2>;
    // Where the lines of the settings go (the model's log).
    using Logger = std::function<void(const std::string&)>;

    // What is redone after a change, in the order the model redoes it.
    enum Step : std::uint32_t {
        StageShift = 1u << 0,  // the chains' stage output shift
        DepthOffset = 1u << 1, // the depth offset of the new permittivity logged
        Origins = 1u << 2,     // the volumes placed at the depth offset
        DepthRange = 1u << 3,  // the volumes' depth limits
        SumUpSlab = 1u << 4,   // the sum-up thickness in samples of the new spacing
        Sections = 1u << 5,    // the X and Y sections shown again where they are
        SectionData = 1u << 6, // the sections' data type applied again
        // (here the setting's own change type is announced, unless late)
        DepthSlice = 1u << 7, // the depth slice moved to the cursor
        TopView = 1u << 8,    // the top view rebuilt (once, when the render batch ends)
        Rulers = 1u << 9,     // the rulers placed at the depth offset
        Layout = 1u << 10,    // the 2D layout
        CursorGraphics = 1u << 11,
        // the setting's own change type announced here, once the views'
        // geometry has followed
        LateAnnouncement = 1u << 12,
        SceneData = 1u << 13,        // announced
        SectionPositions = 1u << 14, // announced while a scan is open
        Render = 1u << 15,
    };
    using Steps = std::uint32_t;

    enum class Setting {
        Permittivity,
        TimeZero,
        DepthOffset,
        SampleTime,
        MigrationAlgorithm,
        BgRemovalMode,
        AutoGainMode,
        BistaticCorrection,
        AntennaOffset,
        GazdagFlag,
        ObjectSmoothing,
        SumUpType,
        SumUpThickness,
    };
    // What a change of the setting leaves to redo, and the model's change
    // type it announces (-1 for none).
    struct FollowUps {
        Steps steps;
        int announced;
    };
    static FollowUps FollowUpsOf(Setting setting);

    static constexpr float DefaultPermittivity = 6.3f;
    // The smallest permittivity change that counts, as a float; a calibration
    // stays valid while the permittivity is closer than that to it.
    static constexpr float PermittivityTolerance = 0.0010000000475f;

    explicit ProcessingSettings(Logger log) : log_(std::move(log)) {}

    // Unusable values (not finite, below 0.01) become the default and values
    // outside the chains' range their nearest edge, each with an error line;
    // a value within the tolerance of the current one changes nothing.
    bool SetPermittivity(const Chains& chains, float value);
    float GetPermittivity() const { return permittivity_; }

    // The calibration remembers the permittivity it was made at; 0 is none.
    void MarkCalibrated() { calibratedPermittivity_ = permittivity_; }
    void SetCalibratedPermittivity(float value) { calibratedPermittivity_ = value; }
    float GetCalibratedPermittivity() const { return calibratedPermittivity_; }
    bool HasCalibration() const { return calibratedPermittivity_ != 0.0f; }
    bool IsCalibrationValid() const;

    // Unusable values become the defaults, with an error line; every call
    // logs the value kept.
    void SetSampleTime(float picoseconds);
    void SetSampleDistance(float mm);
    void SetTrackDistance(float mm);
    float GetSampleTime() const { return sampleTime_; }
    float GetSampleDistance() const { return sampleDistance_; }
    float GetTrackDistance() const { return trackDistance_; }
    // mm per sample in depth (from the sample time and the permittivity),
    // along X and along Y.
    std::array<double, 3> Spacing() const;
    void ApplySpacing(const Chains& chains) const;

    // depth offset = permittivity x slope + offset, mm; logged.
    void SetDepthOffset(double offset, double slope);
    double GetDepthOffset() const;
    double GetDepthOffsetConstant() const { return depthOffset_; }
    double GetDepthOffsetSlope() const { return depthOffsetSlope_; }

    // A sample index outside one byte, or one at or past an input's last
    // sample, is refused (the latter with a line).
    bool SetTimeZero(const Chains& chains, int sample);
    static int GetTimeZero(const Chains& chains);

    // 0 FK, 1 Kirchhoff.
    bool SetMigrationAlgorithm(const Chains& chains, std::int32_t index);
    std::int32_t GetMigrationAlgorithm() const { return migrationIndex_; }

    // 0 classify, 1 median, 2 high-pass, 4 surface; 3 is refused.
    bool SetBgRemovalMode(const Chains& chains, int mode);
    static int GetBgRemovalMode(const Chains& chains);
    // 0 normal, 1 deep.
    bool SetAutoGainMode(const Chains& chains, int mode);
    bool SetBistaticCorrection(const Chains& chains, bool on);
    bool SetAntennaOffset(const Chains& chains, std::int32_t millimetres);
    static void SetGazdagFlag(const Chains& chains, bool on);
    bool SetObjectSmoothing(const Chains& chains, bool on);
    // 0 maximum, 1 mean.
    bool SetSumUpType(const Chains& chains, int type);
    static int GetSumUpType(const Chains& chains);
    // Kept as given; the chains get it as a count of samples of their depth
    // spacing, at least 1 and at most 255.
    void SetSumUpThickness(const Chains& chains, double mm);
    double GetSumUpThickness() const { return sumUpThickness_; }

    void SetDedicatedContrastOnRaw(bool on) { dedicatedContrastOnRaw_ = on; }
    bool GetDedicatedContrastOnRaw() const { return dedicatedContrastOnRaw_; }

private:
    float CheckedValue(float value, float fallback, const char* what, const char* unit) const;

    Logger log_;
    float permittivity_ = DefaultPermittivity;
    float calibratedPermittivity_ = 0.0f;
    float sampleTime_ = 50.0f;    // ps
    float sampleDistance_ = 5.0f; // mm
    float trackDistance_ = 30.0f; // mm
    double depthOffset_ = 39.8;   // mm
    double depthOffsetSlope_ = -1.42;
    std::int32_t migrationIndex_ = 0;
    int autoGainMode_ = 0;
    bool dedicatedContrastOnRaw_ = false;
    double sumUpThickness_ = 0.0; // mm
};
