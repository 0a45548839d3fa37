#pragma once

#include "rebar/adapters/RZXAGeneric.h"

namespace VKF {
class ERDRecording_Area;
class ERDResult_Area;
struct AreaEntry;
} // namespace VKF

namespace MIREL {

// The adapter of the area scans: diameter indexes and use flags for the
// bars of the two directions (first: X lines, second: Y lines), the
// recording sub-file (slot 10) and the area results (slot 4). Serves the
// information reads of the image kinds as it is.
class RZXAImageScanGeneric : public RZXAGeneric {
public:
    using RZXAGeneric::RZXAGeneric;

    const char* GetName() const override { return "VKFAdapter.ImageScan.Generic"; }
    float GetDetectedDiameterValue() const override;
    bool HasResultEntries() const override;
    void ClearResults() override;

    virtual VKF::XT_RAWDATA* GetRecordingNode() const;
    virtual VKF::VKF_Dir* CreateRecordingSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex);
    virtual void SetDiameterIndexUseFor(bool use, bool first);
    virtual bool GetDiameterIndexUseFor(bool first) const;
    // The diameter in millimetres of a knowledge-base index.
    virtual float GetDiameterValue(std::uint8_t index) const;
    // 255 is stored as 254.
    virtual void SetDiameterIndexPair(std::uint8_t first, std::uint8_t second);
    virtual std::uint8_t GetFirstDiameterIndex() const;
    // The second of a pair, else the one index.
    virtual std::uint8_t GetSecondDiameterIndex() const;
    virtual void SetFirstDiameterIndexUse(bool use) { SetDiameterIndexUseFor(use, true); }
    virtual void SetSecondDiameterIndexUse(bool use) { SetDiameterIndexUseFor(use, false); }
    virtual bool GetFirstDiameterIndexUse() const { return GetDiameterIndexUseFor(true); }
    virtual bool GetSecondDiameterIndexUse() const { return GetDiameterIndexUseFor(false); }
    // The chosen diameter of the direction when its use flag is on, else the
    // detected one.
    virtual float GetFirstDiameterValue() const;
    virtual float GetSecondDiameterValue() const;
    virtual bool HasRecording() const { return GetRecordingNode() != nullptr; }
    virtual bool HasRecordingEntries() const;
    virtual void ClearRecording();
    // Creates the recording sub-file when missing.
    virtual void AddRecording(const VKF::AreaEntry& entry);
    virtual bool CreateThumbnail();
    virtual bool CreatePreview();
    virtual bool CreateResults();
    virtual bool CreateRecording();
    virtual const std::uint8_t* GetThumbnailData() const;
    virtual const std::uint8_t* GetPreviewData() const;
    // Creates the sub-file when missing.
    virtual VKF::ERDResult_Area* GetAreaResultRecord();
    virtual VKF::ERDRecording_Area* GetRecordingRecord();

protected:
    // The area results of the current directory, never creating them.
    VKF::ERDResult_Area* FindAreaResultRecord() const;
    VKF::ERDRecording_Area* FindRecordingRecord() const;
};

} // namespace MIREL
