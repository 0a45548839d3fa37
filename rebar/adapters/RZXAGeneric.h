#pragma once

#include "rebar/kernel/DocumentModules.h"
#include "rebar/records/ERDSoundHolder.h"
#include "rebar/records/MarkerRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VKF {
class AVKF_Library;
class ARAWDATA;
class VKF_Dir;
class XT_COMMENT;
class XT_CUSTOMER;
class XT_DIAMETERINDEX;
class XT_DIAMETERINDEX_USE;
class XT_LOCATION;
class XT_OPERATOR;
class XT_OVERLAY;
class XT_PROJECT;
class XT_RAWDATA;
} // namespace VKF

namespace MIREL {

class RZVKFDataHolder;

// The typed view of the open document through which the other modules read
// and edit it: the nested sub-files of header texts, sound, pictures,
// results, calibration, knowledge base and markers, and the scan's own tags.
// Every answer is read from the document at the time of the call; a missing
// directory, node or record gives the neutral answer (null, false, 0, an
// empty text, the diameter index 254, the diameter 10.0 mm). Every change is
// announced to the data holder, which marks the document modified.
//
// This layer knows no scan kind; the kind adapters derive from it.
class RZXAGeneric : public ARZVKFAdapter {
public:
    struct VKFDateTime {
        std::uint16_t year = 2002;
        std::uint16_t month = 1;
        std::uint16_t day = 1;
        std::uint16_t hour = 12;
        std::uint16_t minute = 0;
        std::uint16_t second = 0;
        std::uint32_t reserved = 0;
    };

    // The sub-file slots of a scan directory.
    enum Slot : std::uint32_t {
        kHeaderSlot = 0,
        kSoundSlot = 1,
        kThumbnailSlot = 2,
        kPreviewSlot = 3,
        kResultSlot = 4,
        kCalibrationSlot = 5,
        kKnowledgeBaseSlot = 6,
        kMarkerSlot = 8,
        kRecordingSlot = 10,
    };
    static constexpr std::uint8_t kNoDiameter = 254;
    static constexpr float kNoDiameterValue = 10.0f;
    // The value of tag 298 once the analysis is complete.
    static constexpr std::uint32_t kResultsComplete = 3;

    explicit RZXAGeneric(AKernel* kernel = nullptr) : ARZVKFAdapter(kernel) {}

    const char* GetName() const override { return "VKFAdapter.Generic"; }
    void NotifyChanged() override;
    // The kernel connects its adapter first, after a document was built or
    // loaded, and disconnects it through the module's reset.
    void AttachToKernel() override { Connect(); }
    void Reset() override { Disconnect(); }
    virtual void Disconnect() {}
    virtual void Connect() {}

    virtual RZVKFDataHolder* GetDataHolder() const;
    virtual VKF::AVKF_Library* GetLibrary() const;
    virtual VKF::XT_RAWDATA* GetResultNode() const;
    virtual VKF::XT_RAWDATA* GetCalibrationNode() const;
    virtual VKF::XT_RAWDATA* GetOrCreateCalibrationNode();
    virtual VKF::VKF_Dir* GetDirectory() const;
    virtual VKF::VKF_Dir* GetRootDirectory() const;
    virtual VKF::VKF_Dir* GetCalibrationDirectory() const { return GetDirectory(); }

    // A new sub-file with its scan type replaces the slot's; null when the
    // slot cannot be set.
    virtual VKF::VKF_Dir* CreateSubFile(VKF::VKF_Dir* directory, std::uint32_t scanType, std::uint32_t slot);
    virtual VKF::VKF_Dir* CreateHeaderSubFile(VKF::VKF_Dir* directory);
    virtual VKF::VKF_Dir* CreateSoundSubFile(VKF::VKF_Dir* directory);
    virtual VKF::VKF_Dir* CreateMarkerSubFile(VKF::VKF_Dir* directory);
    virtual VKF::VKF_Dir* CreateThumbnailSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex);
    virtual VKF::VKF_Dir* CreatePreviewSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex);
    virtual VKF::VKF_Dir* CreateResultSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex);
    virtual VKF::VKF_Dir* CreateCalibrationSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex);
    virtual VKF::VKF_Dir* CreateKnowledgeBaseSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex);
    virtual const std::string& GetVersionOf(VKF::VKF_Dir* directory) const;

    // New nodes with their defaults, replacing one of the same tag.
    virtual VKF::XT_LOCATION* CreateLocationNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_OPERATOR* CreateOperatorNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_CUSTOMER* CreateCustomerNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_PROJECT* CreateProjectNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_COMMENT* CreateCommentNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_DIAMETERINDEX_USE* CreateDiameterIndexUseNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_DIAMETERINDEX* CreateDiameterIndexNode(VKF::VKF_Dir* directory);
    virtual VKF::XT_OVERLAY* CreateOverlayNode(VKF::VKF_Dir* directory);

    // The header texts of slot 0, UTF-8. A setter creates the slot and the
    // node when missing; a getter creates nothing.
    virtual void SetLocation(const std::string& text);
    virtual const std::string& GetLocation() const;
    virtual void SetOperator(const std::string& text);
    virtual const std::string& GetOperator() const;
    virtual void SetCustomer(const std::string& text);
    virtual const std::string& GetCustomer() const;
    virtual void SetProject(const std::string& text);
    virtual const std::string& GetProject() const;
    virtual void SetComment(const std::string& text);
    virtual const std::string& GetComment() const;

    virtual const std::string& GetDateTimeString() const;
    // 2002-01-01 12:00:00 without the tag.
    virtual VKFDateTime GetDateTime() const;
    virtual const std::string& GetDocumentName() const;
    virtual const std::string& GetDeviceSerialNumber() const;
    virtual const std::string& GetVersion() const;

    // Both use flags of tag 289.
    virtual void SetDiameterIndexUse(bool use);
    virtual bool GetDiameterIndexUse() const;
    // One index for both directions; 255 is stored as 254.
    virtual void SetDiameterIndex(std::uint8_t index);
    virtual std::uint8_t GetDiameterIndex() const;
    virtual std::uint8_t GetDetectedDiameterIndex() const { return kNoDiameter; }
    virtual float GetDetectedDiameterValue() const { return kNoDiameterValue; }
    virtual void SetOverlay(std::uint32_t value);
    virtual std::uint32_t GetOverlay() const;

    virtual bool HasSound() const;
    // All zero without a sound record.
    virtual VKF::SoundClip GetSound() const;
    virtual std::uint32_t GetSoundType() const;
    // Replaces the clip by the whole file; a file that cannot be read keeps
    // the clip there was and answers false. A null path empties the clip.
    virtual bool LoadSound(const char* path);
    virtual bool SaveSound(const char* path) const;

    virtual bool HasThumbnail() const;
    virtual bool HasPreview() const;
    virtual bool HasResults() const { return GetResultNode() != nullptr; }
    virtual bool HasResultEntries() const { return false; }
    virtual void ClearResults() {}
    // Marks the results complete when there are entries; clearing turns only
    // a complete mark back to 0.
    virtual void SetResultsComplete(bool complete);
    virtual bool AreResultsComplete() const;

    virtual bool HasCalibration() const { return GetCalibrationNode() != nullptr; }
    virtual bool IsCalibrationUsed() const;
    virtual void SetCalibrationUse(bool use);
    // The 136 bytes of an MR50 calibration record.
    virtual void SetCalibration(const std::uint8_t* record);
    // The stored record, else the built-in default.
    virtual const std::uint8_t* GetCalibration() const;

    virtual bool HasMarkers() const;
    virtual void ClearMarkers();
    virtual void AddMarker(const VKF::MarkerEntry& marker);
    virtual void SetMarkers(const std::vector<VKF::MarkerEntry>& markers);
    // Never creates the record.
    virtual VKF::ERDMarker_Generic* GetMarkerRecord() const;

    // The raw-data node of a slot that also holds the companion tag (0: any).
    static VKF::XT_RAWDATA* FindSlotData(const VKF::VKF_Dir* directory, std::uint32_t slot,
                                         std::uint32_t companionTag = 0);
    static VKF::ARAWDATA* FindSlotRecord(const VKF::VKF_Dir* directory, std::uint32_t slot);

protected:
    // The sound and marker records of their slots. Without the create flag a
    // slot of other content is left as it is and the answer is null: a read
    // never drops data. With it such a slot is built anew.
    VKF::ERDSoundHolder* FindSoundRecord(bool create) const;
    VKF::ERDMarker_Generic* FindMarkerRecord(bool create) const;

    // A sub-file with a raw-data node holding a new record of the library.
    VKF::VKF_Dir* CreateRecordSubFile(VKF::VKF_Dir* directory, std::uint32_t slot, std::uint32_t kind,
                                      std::uint32_t subIndex);
    // Tag 298 of the current directory's result slot.
    void SetWorkDone(bool complete, bool hasEntries);

private:
    void SetHeaderText(std::uint32_t tagId, const std::string& text);
    const std::string& GetHeaderText(std::uint32_t tagId) const;
    template <typename Record>
    Record* FindSlotRecordOf(std::uint32_t slot, bool create,
                             VKF::VKF_Dir* (RZXAGeneric::*build)(VKF::VKF_Dir*)) const;
};

} // namespace MIREL
