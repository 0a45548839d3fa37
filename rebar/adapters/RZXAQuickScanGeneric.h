#pragma once

#include "rebar/adapters/RZXAGeneric.h"

namespace VKF {
class ERDResult_Line;
class XT_QS_CUTOFF;
class XT_QS_TRIGGER;
} // namespace VKF

namespace MIREL {

// The adapter of the line scans: the trigger (tag 306) and cut-off (tag
// 307) settings and the line results (slot 4). Serves the information reads
// of the quick kinds as it is.
//
// A trigger or cut-off value above 100 means off; switching on stores 100,
// switching off 101. The trigger word holds one value, or three bytes
// marked by 255 in its top byte.
class RZXAQuickScanGeneric : public RZXAGeneric {
public:
    static constexpr std::uint32_t kOn = 100;
    static constexpr std::uint32_t kOff = 101;

    using RZXAGeneric::RZXAGeneric;

    const char* GetName() const override { return "VKFAdapter.QuickScan.Generic"; }
    std::uint8_t GetDetectedDiameterIndex() const override { return 2; }
    bool HasResultEntries() const override;
    void ClearResults() override;

    virtual VKF::XT_QS_TRIGGER* CreateTriggerNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_QS_TRIGGER* GetTriggerNode() const;
    virtual VKF::XT_QS_CUTOFF* CreateCutoffNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_QS_CUTOFF* GetCutoffNode() const;
    virtual VKF::XT_QS_TRIGGER* GetOrCreateTriggerNode();
    // Selector 2: second value, 3: third, any other: first.
    virtual std::uint32_t GetTriggerFor(int selector) const;
    virtual std::uint8_t GetEffectiveDiameterIndex() const;
    virtual void EnableTrigger(bool on);
    virtual bool IsTriggerEnabled() const;
    virtual void SetTriggerRaw(std::uint32_t word);
    // One value: the low 24 bits.
    virtual void SetTrigger(std::uint32_t value);
    virtual void SetTriggerTriple(std::uint8_t first, std::uint8_t second, std::uint8_t third);
    virtual void SetTriggerFirst(std::uint8_t value);
    virtual void SetTriggerSecond(std::uint8_t value);
    virtual void SetTriggerThird(std::uint8_t value);
    virtual std::uint32_t GetTrigger() const;
    virtual std::uint32_t GetTriggerRaw() const;
    virtual std::uint32_t GetTriggerFirst() const { return GetTriggerFor(1); }
    virtual std::uint32_t GetTriggerSecond() const { return GetTriggerFor(2); }
    virtual std::uint32_t GetTriggerThird() const { return GetTriggerFor(3); }
    virtual void EnableCutoff(bool on);
    virtual bool IsCutoffEnabled() const;
    virtual void SetCutoff(std::uint32_t value);
    virtual std::uint32_t GetCutoff() const;
    virtual bool CreateThumbnail();
    virtual bool CreatePreview();
    virtual bool CreateResults();
    virtual const std::uint8_t* GetThumbnailData() const;
    virtual const std::uint8_t* GetPreviewData() const;
    // Creates the sub-file when missing.
    virtual VKF::ERDResult_Line* GetLineResultRecord();

private:
    VKF::ERDResult_Line* FindLineResultRecord() const;
    // Changes the trigger word, creating the tag when missing, and notifies.
    template <typename Change> void ChangeTrigger(Change change);
};

} // namespace MIREL
