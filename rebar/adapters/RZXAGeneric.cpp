/*
 * Gives typed access to the tags, sub-files and records of a scan directory, which is reached
 * through the kernel's data holder. Getters look a node up and fall back to a default when a step
 * of the path is missing. The setters for texts, diameter, overlay, sound and markers create what
 * is missing, store the value and then call NotifyChanged. Tags and slots are looked up from the
 * virtual GetDirectory, calibration from GetCalibrationDirectory, so an adapter that overrides
 * these redirects the inherited methods.
 */
#include "rebar/adapters/RZXAGeneric.h"

#include "rebar/adapters/AdapterNodes.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/kernel/AKernel.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/tags/XT_Flag.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"

namespace MIREL {

using AdapterNodes::Find;
using AdapterNodes::Insert;

namespace {
// The text getters return references, so the fallback has to be a string that outlives the call.
const std::string kNoText;

// The scan types of the sub-files: 1024 plus the slot.
constexpr std::uint32_t ScanTypeOf(std::uint32_t slot) { return 1024 + slot; }

// The static record is built on the first call and lives until the program ends, so the returned
// pointer does not dangle.
const std::uint8_t* DefaultCalibration() {
    static const VKF::ERDCalibration_MR50 record;
    return record.Get();
}
} // namespace

// Without a kernel or data holder the notice is dropped silently.
void RZXAGeneric::NotifyChanged() {
    if (RZVKFDataHolder* holder = GetDataHolder()) {
        holder->NotifyChanged();
    }
}

RZVKFDataHolder* RZXAGeneric::GetDataHolder() const {
    AKernel* kernel = GetKernel();
    return kernel ? kernel->GetDataHolder() : nullptr;
}

VKF::AVKF_Library* RZXAGeneric::GetLibrary() const {
    AKernel* kernel = GetKernel();
    return kernel ? kernel->GetLibrary() : nullptr;
}

VKF::VKF_Dir* RZXAGeneric::GetDirectory() const {
    const RZVKFDataHolder* holder = GetDataHolder();
    return holder ? holder->GetDirectory() : nullptr;
}

// The qualified call bypasses overrides of GetDirectory. An adapter whose GetDirectory returns a
// sub-scan, as the block scan's does, still gets the holder's directory here.
VKF::VKF_Dir* RZXAGeneric::GetRootDirectory() const { return RZXAGeneric::GetDirectory(); }

// A companion tag of 0 skips the tag test. With another value the sub-file must hold that tag as
// well, so raw data without its type tag is treated as absent.
VKF::XT_RAWDATA* RZXAGeneric::FindSlotData(const VKF::VKF_Dir* directory, std::uint32_t slot,
                                           std::uint32_t companionTag) {
    const VKF::VKF_Dir* subFile = directory ? directory->GetSubFile(slot) : nullptr;
    if (!subFile || (companionTag != 0 && !subFile->HasNode(companionTag))) {
        return nullptr;
    }
    return Find<VKF::XT_RAWDATA>(subFile);
}

// Hands out the first record only, and does not ask for a type tag of its own accord.
VKF::ARAWDATA* RZXAGeneric::FindSlotRecord(const VKF::VKF_Dir* directory, std::uint32_t slot) {
    const VKF::XT_RAWDATA* data = FindSlotData(directory, slot);
    return data ? data->GetRecord(0) : nullptr;
}

VKF::XT_RAWDATA* RZXAGeneric::GetResultNode() const {
    return FindSlotData(GetDirectory(), kResultSlot, VKF::XT_IRESULT_TYPES::kTagId);
}

VKF::XT_RAWDATA* RZXAGeneric::GetCalibrationNode() const {
    return FindSlotData(GetCalibrationDirectory(), kCalibrationSlot, VKF::XT_CALIBRATION_TYPES::kTagId);
}

// Builds a new sub-file on each call without looking for an existing one, so SetCalibration calls
// it only after its own lookup has failed. The node is then looked up again, which also checks
// that the type tag went in.
VKF::XT_RAWDATA* RZXAGeneric::GetOrCreateCalibrationNode() {
    return CreateCalibrationSubFile(GetCalibrationDirectory(), 2) ? GetCalibrationNode() : nullptr;
}

// Creating sub-files and nodes.

VKF::VKF_Dir* RZXAGeneric::CreateSubFile(VKF::VKF_Dir* directory, std::uint32_t scanType,
                                         std::uint32_t slot) {
    if (!directory) {
        return nullptr;
    }
    VKF::VKF_DirChain chain = VKF::MakeDirChain();
    // The scan type goes in before the chain is handed over, so the directory does not receive a
    // sub-file without one.
    auto* type = Insert<VKF::XT_SCANTYPE>(chain.get());
    if (!type) {
        return nullptr;
    }
    type->SetValue(scanType);
    // The pointer is taken before the move, which leaves chain empty. It may be used only if the
    // directory accepts the chain, hence the test in the return.
    VKF::VKF_Dir* subFile = chain.get();
    // A refused chain goes with the argument.
    return directory->SetSubFile(slot, std::move(chain)) ? subFile : nullptr;
}

VKF::VKF_Dir* RZXAGeneric::CreateRecordSubFile(VKF::VKF_Dir* directory, std::uint32_t slot,
                                               std::uint32_t kind, std::uint32_t subIndex) {
    // The scan type follows from the slot, 1024 plus its number, while kind and subIndex only
    // choose the record the library makes.
    VKF::VKF_Dir* subFile = CreateSubFile(directory, ScanTypeOf(slot), slot);
    auto* data = subFile ? Insert<VKF::XT_RAWDATA>(subFile) : nullptr;
    if (!data) {
        // The sub-file is already in the directory at this point, so it is returned even though it
        // has no raw-data node.
        return subFile;
    }
    // Without a record the slot keeps an empty raw-data node: present, with
    // no data to hand out.
    if (VKF::AVKF_Library* library = GetLibrary()) {
        data->AddRecord(library->CreateRawData(kind, subIndex));
    }
    return subFile;
}

VKF::VKF_Dir* RZXAGeneric::CreateHeaderSubFile(VKF::VKF_Dir* directory) {
    return CreateSubFile(directory, ScanTypeOf(kHeaderSlot), kHeaderSlot);
}

VKF::VKF_Dir* RZXAGeneric::CreateSoundSubFile(VKF::VKF_Dir* directory) {
    VKF::VKF_Dir* subFile = CreateSubFile(directory, ScanTypeOf(kSoundSlot), kSoundSlot);
    // Sound and marker records are made directly and not by the library, so these two sub-files
    // get their record without a kernel. The type tag follows only when the raw-data node went in.
    if (auto* data = subFile ? Insert<VKF::XT_RAWDATA>(subFile) : nullptr) {
        data->AddRecord(std::make_unique<VKF::ERDSoundHolder>());
        Insert<VKF::XT_SOUNDTYPE>(subFile);
    }
    return subFile;
}

VKF::VKF_Dir* RZXAGeneric::CreateMarkerSubFile(VKF::VKF_Dir* directory) {
    VKF::VKF_Dir* subFile = CreateSubFile(directory, ScanTypeOf(kMarkerSlot), kMarkerSlot);
    if (auto* data = subFile ? Insert<VKF::XT_RAWDATA>(subFile) : nullptr) {
        data->AddRecord(std::make_unique<VKF::ERDMarker_Generic>());
        Insert<VKF::XT_MARKER_TYPES>(subFile);
    }
    return subFile;
}

namespace {
// Sets the type tag of a record sub-file to its sub-index.
template <typename Tag> void InsertTypeTag(VKF::VKF_Dir* subFile, std::uint32_t subIndex) {
    // A null sub-file is accepted, so the callers can pass on a failed creation without a test of
    // their own.
    if (auto* tag = subFile ? Insert<Tag>(subFile) : nullptr) {
        tag->SetValue(subIndex);
    }
}
} // namespace

VKF::VKF_Dir* RZXAGeneric::CreateThumbnailSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex) {
    VKF::VKF_Dir* subFile = CreateRecordSubFile(directory, kThumbnailSlot, 1026, subIndex);
    InsertTypeTag<VKF::XT_THUMBNAILTYPE>(subFile, subIndex);
    return subFile;
}

VKF::VKF_Dir* RZXAGeneric::CreatePreviewSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex) {
    VKF::VKF_Dir* subFile = CreateRecordSubFile(directory, kPreviewSlot, 1027, subIndex);
    InsertTypeTag<VKF::XT_PREVIEWTYPE>(subFile, subIndex);
    return subFile;
}

VKF::VKF_Dir* RZXAGeneric::CreateResultSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex) {
    VKF::VKF_Dir* subFile = CreateRecordSubFile(directory, kResultSlot, 1028, subIndex);
    InsertTypeTag<VKF::XT_IRESULT_TYPES>(subFile, subIndex);
    // A new result sub-file starts with the mark at 0, the value SetWorkDone also uses to take a
    // completion back.
    InsertTypeTag<VKF::XT_IRESULT_WORK_DONE>(subFile, 0);
    return subFile;
}

VKF::VKF_Dir* RZXAGeneric::CreateCalibrationSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex) {
    VKF::VKF_Dir* subFile = CreateRecordSubFile(directory, kCalibrationSlot, 1029, subIndex);
    if (subFile) {
        InsertTypeTag<VKF::XT_CALIBRATION_TYPES>(subFile, subIndex);
        // The use flag belongs to the parent directory, not to the sub-file; IsCalibrationUsed and
        // SetCalibrationUse look for it there. Insert replaces an existing flag, so creating the
        // sub-file again puts the flag back to its default.
        Insert<VKF::XT_CALIBRATION_USE>(directory);
    }
    return subFile;
}

VKF::VKF_Dir* RZXAGeneric::CreateKnowledgeBaseSubFile(VKF::VKF_Dir* directory, std::uint32_t subIndex) {
    VKF::VKF_Dir* subFile = CreateRecordSubFile(directory, kKnowledgeBaseSlot, 1030, subIndex);
    if (subFile) {
        InsertTypeTag<VKF::XT_KNOWLEDGEBASE_TYPES>(subFile, subIndex);
        // As with calibration, the use flag sits beside the slot in the parent directory and an
        // earlier flag is replaced.
        Insert<VKF::XT_KNOWLEDGEBASE_USE>(directory);
    }
    return subFile;
}

const std::string& RZXAGeneric::GetVersionOf(VKF::VKF_Dir* directory) const {
    const auto* version = Find<VKF::XT_VERSION>(directory);
    return version ? version->GetText() : kNoText;
}

// Like the creators below, this replaces a node of the same tag and so loses its value. The
// setters therefore search first and create only when nothing is found.
VKF::XT_LOCATION* RZXAGeneric::CreateLocationNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_LOCATION>(directory);
}
VKF::XT_OPERATOR* RZXAGeneric::CreateOperatorNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_OPERATOR>(directory);
}
VKF::XT_CUSTOMER* RZXAGeneric::CreateCustomerNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_CUSTOMER>(directory);
}
VKF::XT_PROJECT* RZXAGeneric::CreateProjectNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_PROJECT>(directory);
}
VKF::XT_COMMENT* RZXAGeneric::CreateCommentNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_COMMENT>(directory);
}
// The block-scan helper reaches this creator and the next through its mediator, passing the root
// or a sub-scan, so the directory must come from the argument and not from GetDirectory.
VKF::XT_DIAMETERINDEX_USE* RZXAGeneric::CreateDiameterIndexUseNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_DIAMETERINDEX_USE>(directory);
}
VKF::XT_DIAMETERINDEX* RZXAGeneric::CreateDiameterIndexNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_DIAMETERINDEX>(directory);
}
VKF::XT_OVERLAY* RZXAGeneric::CreateOverlayNode(VKF::VKF_Dir* directory) {
    return Insert<VKF::XT_OVERLAY>(directory);
}

// Header texts.

void RZXAGeneric::SetHeaderText(std::uint32_t tagId, const std::string& text) {
    VKF::VKF_Dir* directory = GetDirectory();
    if (!directory) {
        return;
    }
    // The header sub-file is made when the first text is set. If it cannot be made the text is
    // dropped and no notice is sent.
    VKF::VKF_Dir* header = directory->GetSubFile(kHeaderSlot);
    if (!header) {
        header = CreateHeaderSubFile(directory);
    }
    if (!header) {
        return;
    }
    // The cast goes to the common text base, which lets one method serve all the header tags.
    auto* node = dynamic_cast<VKF::XT_Text*>(header->FindNode(tagId));
    if (!node) {
        switch (tagId) {
        case VKF::XT_LOCATION::kTagId:
            node = CreateLocationNode(header);
            break;
        case VKF::XT_OPERATOR::kTagId:
            node = CreateOperatorNode(header);
            break;
        case VKF::XT_CUSTOMER::kTagId:
            node = CreateCustomerNode(header);
            break;
        case VKF::XT_PROJECT::kTagId:
            node = CreateProjectNode(header);
            break;
        // Serves the comment tag. An unlisted tag id would also end here and get a comment node,
        // so a new header text needs its own case.
        default:
            node = CreateCommentNode(header);
            break;
        }
    }
    if (node) {
        node->SetText(text);
        NotifyChanged();
    }
}

// Unlike the setter this does not create the header. A missing header and a missing node both read
// as the empty fallback text, so a caller cannot tell them from a text set to empty.
const std::string& RZXAGeneric::GetHeaderText(std::uint32_t tagId) const {
    const VKF::VKF_Dir* directory = GetDirectory();
    const VKF::VKF_Dir* header = directory ? directory->GetSubFile(kHeaderSlot) : nullptr;
    const auto* node = header ? dynamic_cast<const VKF::XT_Text*>(header->FindNode(tagId)) : nullptr;
    return node ? node->GetText() : kNoText;
}

void RZXAGeneric::SetLocation(const std::string& text) { SetHeaderText(VKF::XT_LOCATION::kTagId, text); }
const std::string& RZXAGeneric::GetLocation() const { return GetHeaderText(VKF::XT_LOCATION::kTagId); }
void RZXAGeneric::SetOperator(const std::string& text) { SetHeaderText(VKF::XT_OPERATOR::kTagId, text); }
const std::string& RZXAGeneric::GetOperator() const { return GetHeaderText(VKF::XT_OPERATOR::kTagId); }
void RZXAGeneric::SetCustomer(const std::string& text) { SetHeaderText(VKF::XT_CUSTOMER::kTagId, text); }
const std::string& RZXAGeneric::GetCustomer() const { return GetHeaderText(VKF::XT_CUSTOMER::kTagId); }
void RZXAGeneric::SetProject(const std::string& text) { SetHeaderText(VKF::XT_PROJECT::kTagId, text); }
const std::string& RZXAGeneric::GetProject() const { return GetHeaderText(VKF::XT_PROJECT::kTagId); }
void RZXAGeneric::SetComment(const std::string& text) { SetHeaderText(VKF::XT_COMMENT::kTagId, text); }
const std::string& RZXAGeneric::GetComment() const { return GetHeaderText(VKF::XT_COMMENT::kTagId); }

// The scan directory's own tags.

const std::string& RZXAGeneric::GetDateTimeString() const {
    const auto* date = Find<VKF::XT_DATETIME>(GetDirectory());
    return date ? date->GetText() : kNoText;
}

// Without a date tag the result keeps the values VKFDateTime starts with.
RZXAGeneric::VKFDateTime RZXAGeneric::GetDateTime() const {
    VKFDateTime result;
    if (const auto* date = Find<VKF::XT_DATETIME>(GetDirectory())) {
        result.year = date->GetYear();
        result.month = date->GetMonth();
        result.day = date->GetDay();
        result.hour = date->GetHour();
        result.minute = date->GetMinute();
        result.second = date->GetSecond();
    }
    return result;
}

const std::string& RZXAGeneric::GetDocumentName() const {
    const auto* name = Find<VKF::XT_DOCUMENTNAME>(GetDirectory());
    return name ? name->GetText() : kNoText;
}

const std::string& RZXAGeneric::GetDeviceSerialNumber() const {
    const auto* serial = Find<VKF::XT_DEVICE_SERIALNUM>(GetDirectory());
    return serial ? serial->GetText() : kNoText;
}

// Reads the current directory; an adapter with sub-scans can override this to read the root
// instead.
const std::string& RZXAGeneric::GetVersion() const { return GetVersionOf(GetDirectory()); }

void RZXAGeneric::SetDiameterIndexUse(bool use) {
    VKF::VKF_Dir* directory = GetDirectory();
    auto* tag = Find<VKF::XT_DIAMETERINDEX_USE>(directory);
    // The directory is tested as well, so the creator is not called with null. The diameter index
    // and overlay setters follow the same pattern.
    if (!tag && directory) {
        tag = CreateDiameterIndexUseNode(directory);
    }
    if (tag) {
        tag->SetBoth(use);
        NotifyChanged();
    }
}

bool RZXAGeneric::GetDiameterIndexUse() const {
    const auto* tag = Find<VKF::XT_DIAMETERINDEX_USE>(GetDirectory());
    // SetDiameterIndexUse writes both flags, but only the first one is read back.
    return tag && tag->IsFirstUsed();
}

void RZXAGeneric::SetDiameterIndex(std::uint8_t index) {
    VKF::VKF_Dir* directory = GetDirectory();
    auto* tag = Find<VKF::XT_DIAMETERINDEX>(directory);
    if (!tag && directory) {
        tag = CreateDiameterIndexNode(directory);
    }
    if (tag) {
        tag->SetIndex(index);
        NotifyChanged();
    }
}

std::uint8_t RZXAGeneric::GetDiameterIndex() const {
    const auto* tag = Find<VKF::XT_DIAMETERINDEX>(GetDirectory());
    // A missing tag is reported as kNoDiameter and not as an index.
    return tag ? tag->GetFirstIndex() : kNoDiameter;
}

void RZXAGeneric::SetOverlay(std::uint32_t value) {
    VKF::VKF_Dir* directory = GetDirectory();
    auto* tag = Find<VKF::XT_OVERLAY>(directory);
    if (!tag && directory) {
        tag = CreateOverlayNode(directory);
    }
    if (tag) {
        tag->SetValue(value);
        NotifyChanged();
    }
}

std::uint32_t RZXAGeneric::GetOverlay() const {
    const auto* tag = Find<VKF::XT_OVERLAY>(GetDirectory());
    // An overlay of 0 and a missing tag look the same to the caller.
    return tag ? tag->GetValue() : 0;
}

// Sound and markers.

template <typename Record>
Record* RZXAGeneric::FindSlotRecordOf(std::uint32_t slot, bool create,
                                      VKF::VKF_Dir* (RZXAGeneric::*build)(VKF::VKF_Dir*)) const {
    VKF::VKF_Dir* directory = GetDirectory();
    if (!directory) {
        return nullptr;
    }
    if (auto* record = dynamic_cast<Record*>(FindSlotRecord(directory, slot))) {
        return record;
    }
    if (!create) {
        return nullptr;
    }
    // The document, not the adapter, changes.
    VKF::VKF_Dir* subFile = (const_cast<RZXAGeneric*>(this)->*build)(directory);
    // The search starts again from the parent directory because FindSlotRecord takes the slot's
    // parent, not the sub-file. A failed build passes null and so gives null.
    return dynamic_cast<Record*>(FindSlotRecord(subFile ? directory : nullptr, slot));
}

VKF::ERDSoundHolder* RZXAGeneric::FindSoundRecord(bool create) const {
    return FindSlotRecordOf<VKF::ERDSoundHolder>(kSoundSlot, create, &RZXAGeneric::CreateSoundSubFile);
}

VKF::ERDMarker_Generic* RZXAGeneric::FindMarkerRecord(bool create) const {
    return FindSlotRecordOf<VKF::ERDMarker_Generic>(kMarkerSlot, create, &RZXAGeneric::CreateMarkerSubFile);
}

// A sub-file with a record is not enough: the record may be empty, so it is asked too.
bool RZXAGeneric::HasSound() const {
    const VKF::ERDSoundHolder* record = FindSoundRecord(false);
    return record && record->HasSound();
}

VKF::SoundClip RZXAGeneric::GetSound() const {
    const VKF::ERDSoundHolder* record = FindSoundRecord(false);
    return record ? record->GetSound() : VKF::SoundClip{};
}

std::uint32_t RZXAGeneric::GetSoundType() const {
    const VKF::VKF_Dir* directory = GetDirectory();
    // The type comes from the tag beside the raw data, so it can be read without a sound record; 0
    // also stands for no tag.
    const auto* tag = Find<VKF::XT_SOUNDTYPE>(directory ? directory->GetSubFile(kSoundSlot) : nullptr);
    return tag ? tag->GetValue() : 0;
}

bool RZXAGeneric::LoadSound(const char* path) {
    // The file is read into a local record first. A file that cannot be loaded therefore leaves
    // the present sound alone and creates no sub-file.
    VKF::ERDSoundHolder loaded;
    if (!loaded.LoadFromFile(path)) {
        return false;
    }
    VKF::ERDSoundHolder* record = FindSoundRecord(true);
    if (!record) {
        return false;
    }
    // The swap puts the new sound in the document's record; the old one moves to the local and
    // goes with it on return.
    record->Swap(loaded);
    NotifyChanged();
    return true;
}

bool RZXAGeneric::SaveSound(const char* path) const {
    const VKF::ERDSoundHolder* record = FindSoundRecord(false);
    // A null path fails here before it reaches the record, and nothing is created for a document
    // without sound.
    return path && record && record->SaveToFile(path);
}

bool RZXAGeneric::HasMarkers() const {
    const VKF::ERDMarker_Generic* record = FindMarkerRecord(false);
    return record && record->HasMarkers();
}

void RZXAGeneric::ClearMarkers() {
    // Searches without creating, so clearing a document that has no marker record neither adds one
    // nor sends a notice.
    if (VKF::ERDMarker_Generic* record = FindMarkerRecord(false)) {
        record->ClearMarkers();
        NotifyChanged();
    }
}

void RZXAGeneric::AddMarker(const VKF::MarkerEntry& marker) {
    if (VKF::ERDMarker_Generic* record = FindMarkerRecord(true)) {
        record->AddMarker(marker);
        NotifyChanged();
    }
}

void RZXAGeneric::SetMarkers(const std::vector<VKF::MarkerEntry>& markers) {
    // Creates the record even for an empty list, in contrast to ClearMarkers.
    if (VKF::ERDMarker_Generic* record = FindMarkerRecord(true)) {
        record->SetMarkers(markers);
        NotifyChanged();
    }
}

// Null when there is no marker record yet; AddMarker and SetMarkers are what create one.
VKF::ERDMarker_Generic* RZXAGeneric::GetMarkerRecord() const { return FindMarkerRecord(false); }

// Pictures and results.

bool RZXAGeneric::HasThumbnail() const {
    // True needs the raw data and its type tag, but not a record: a node left without one still
    // counts.
    return FindSlotData(GetDirectory(), kThumbnailSlot, VKF::XT_THUMBNAILTYPE::kTagId) != nullptr;
}

bool RZXAGeneric::HasPreview() const {
    return FindSlotData(GetDirectory(), kPreviewSlot, VKF::XT_PREVIEWTYPE::kTagId) != nullptr;
}

// Sets the mark only for a completion with entries. Otherwise it goes back to 0 only if it said
// complete, so another value in the mark survives. Without a result sub-file nothing happens, as
// the mark is not created here.
void RZXAGeneric::SetWorkDone(bool complete, bool hasEntries) {
    const VKF::VKF_Dir* directory = GetDirectory();
    auto* tag = Find<VKF::XT_IRESULT_WORK_DONE>(directory ? directory->GetSubFile(kResultSlot) : nullptr);
    if (!tag) {
        return;
    }
    if (complete && hasEntries) {
        tag->SetValue(kResultsComplete);
    } else if (tag->GetValue() == kResultsComplete) {
        tag->SetValue(0);
    }
}

void RZXAGeneric::SetResultsComplete(bool complete) { SetWorkDone(complete, HasResultEntries()); }

bool RZXAGeneric::AreResultsComplete() const {
    const VKF::VKF_Dir* directory = GetDirectory();
    const auto* tag =
        Find<VKF::XT_IRESULT_WORK_DONE>(directory ? directory->GetSubFile(kResultSlot) : nullptr);
    // Entries are required besides the mark, so results that were emptied while their mark stayed
    // do not count as complete.
    return HasResultEntries() && tag && tag->GetValue() == kResultsComplete;
}

// Calibration.

const std::uint8_t* RZXAGeneric::GetCalibration() const {
    const VKF::XT_RAWDATA* node = GetCalibrationNode();
    const auto* record = node ? dynamic_cast<const VKF::ERDCalibration_MR50*>(node->GetRecord(0)) : nullptr;
    return record ? record->Get() : DefaultCalibration();
}

bool RZXAGeneric::IsCalibrationUsed() const {
    const auto* use = Find<VKF::XT_CALIBRATION_USE>(GetCalibrationDirectory());
    // Four things must hold: the node exists, the flag exists, it is set, and the record is marked
    // calibrated. A set flag over an uncalibrated record therefore reads as not used.
    return GetCalibrationNode() && use && use->IsSet() &&
           GetCalibration()[VKF::ERDCalibration_MR50::kCalibrated] != 0;
}

void RZXAGeneric::SetCalibrationUse(bool use) {
    // The results go first, before the test below, so they are emptied even when there is no
    // calibration to switch.
    ClearResults();
    auto* flag = Find<VKF::XT_CALIBRATION_USE>(GetCalibrationDirectory());
    if (!GetCalibrationNode() || !flag) {
        return;
    }
    flag->SetFlag(use);
    const std::uint8_t* record = GetCalibration();
    // Switching on takes the diameter from a calibrated record and turns the diameter index on.
    // Switching off leaves both diameter settings as they are, and an uncalibrated record changes
    // only the flag.
    if (use && record[VKF::ERDCalibration_MR50::kCalibrated] != 0) {
        SetDiameterIndex(record[VKF::ERDCalibration_MR50::kDiameterCode]);
        SetDiameterIndexUse(true);
    }
    NotifyChanged();
}

void RZXAGeneric::SetCalibration(const std::uint8_t* record) {
    VKF::XT_RAWDATA* node = GetCalibrationNode();
    if (!node) {
        node = GetOrCreateCalibrationNode();
    }
    if (!node) {
        // With no node this call empties the results and then stops at its own node test, so
        // neither flag nor diameter changes.
        SetCalibrationUse(false);
        return;
    }
    auto* calibration = dynamic_cast<VKF::ERDCalibration_MR50*>(node->GetRecord(0));
    // A null record changes no calibration bytes, though the sub-file may just have been created
    // above. Use and results are left alone in that case.
    if (!calibration || !record) {
        return;
    }
    // The bytes must be stored before use is switched on, because SetCalibrationUse reads the
    // calibrated mark and the diameter code back from this record.
    calibration->Set(record);
    SetCalibrationUse(true);
    NotifyChanged();
}

} // namespace MIREL
