/*
 * Passes the operations of a scan model on to the modules of the open document. AttachToKernel
 * collects the links, and later calls use them without asking the kernel again, each testing its
 * link for null first. Texts, overlay and diameter settings go to the adapter and are followed by
 * a change notice; calibration switches are also reported to the analysis. The calibration values,
 * display option, display surface and markers are kept here too, so they can be answered or handed
 * on when a partner is absent.
 */
#include "rebar/models/RZModGeneric.h"

#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kernel/IStatusHolder.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDSoundHolder.h"

#include <cstring>

namespace MIREL {

// The qualified call names the version that runs: an override in a derived class is not reached
// during construction, so a class with links of its own must attach them in its own constructor.
RZModGeneric::RZModGeneric(AKernel* kernel) : ARZModel(kernel) { RZModGeneric::AttachToKernel(); }

const std::string& RZModGeneric::Empty() {
    // Static, so the getters can return a reference to it when no adapter is there to own a
    // string.
    static const std::string empty;
    return empty;
}

// The calibration values go back to neutral with the links; otherwise a document without a
// calibration record would show those of the previous one.
void RZModGeneric::ClearLinks() {
    adapter_ = nullptr;
    display_ = nullptr;
    processing_ = nullptr;
    analysis_ = nullptr;
    status_ = nullptr;
    calibratedCode_ = kNoDiameter;
    calibratedCover_ = 0;
    calibrationByte_ = 0;
}

// The display surface and the marker copy are not touched here, so a surface set earlier is still
// passed to the next display module.
void RZModGeneric::Reset() {
    ClearLinks();
    displayOption_ = 1;
}

void RZModGeneric::AttachToKernel() {
    ClearLinks();
    AKernel* kernel = GetKernel();
    if (!kernel) {
        return;
    }
    status_ = kernel->GetStatusHolder();
    // A kernel of another type supplies only the status holder; the four document links then stay
    // null and their operations answer neutrally.
    if (auto* rzKernel = dynamic_cast<RZKernel*>(kernel)) {
        adapter_ = dynamic_cast<RZXAGeneric*>(rzKernel->GetAdapter());
        display_ = rzKernel->GetDisplayModule();
        processing_ = rzKernel->GetProcessingDocument();
        analysis_ = rzKernel->GetAnalysisDocument();
    }
    // Must come after the adapter link is set, because the record is read through it.
    ReadCalibration();
    // The surface may have been set before there was a display module to take it.
    if (display_) {
        display_->SetDC(dc_);
    }
    if (status_) {
        displayOption_ = status_->GetDisplayOption();
    }
}

void RZModGeneric::ReadCalibration() {
    const std::uint8_t* record = adapter_ ? adapter_->GetCalibration() : nullptr;
    if (!record) {
        return;
    }
    using Layout = VKF::ERDCalibration_MR50;
    // The code counts only when the flag byte is set: flag 0 with code 5 gives 254, flag 1 with
    // code 5 gives 5.
    calibratedCode_ = record[Layout::kCalibrated] ? record[Layout::kDiameterCode] : kNoDiameter;
    float cover = 0.0f;
    // The record is plain bytes, so the float is copied out instead of being read through a cast
    // pointer.
    std::memcpy(&cover, record + Layout::kCover, sizeof cover);
    // The fraction is cut off, not rounded: 42.9 becomes 42.
    calibratedCover_ = static_cast<std::int32_t>(cover);
    calibrationByte_ = record[Layout::kDirection];
}

const std::string& RZModGeneric::ToLatin1(const std::string& utf8) {
    // All Latin-1 getters share this buffer. A reference from GetLocationLatin1 shows the operator
    // once GetOperatorLatin1 has been called, so callers copy what they keep.
    narrow_ = converter_.UTF8ToLatin1(utf8);
    return narrow_;
}

const std::u16string& RZModGeneric::ToWide(const std::string& utf8) {
    wide_ = VKF::DecodeStoredText(converter_, utf8);
    return wide_;
}

const std::string& RZModGeneric::AdapterText(const std::string& (RZXAGeneric::*get)() const) const {
    // Both branches are references to existing strings, so no temporary is made and the result
    // stays valid after the return.
    return adapter_ ? (adapter_->*get)() : Empty();
}

// The adapter's setter announces the change itself; the model announces it
// once more, as the devices' software always did.
void RZModGeneric::SetAdapterText(void (RZXAGeneric::*set)(const std::string&), const std::string& text) {
    if (adapter_) {
        (adapter_->*set)(text);
        adapter_->NotifyChanged();
    }
}

void RZModGeneric::SetLocation(const std::string& text) { SetAdapterText(&RZXAGeneric::SetLocation, text); }
const std::string& RZModGeneric::GetLocation() { return AdapterText(&RZXAGeneric::GetLocation); }
void RZModGeneric::SetOperator(const std::string& text) { SetAdapterText(&RZXAGeneric::SetOperator, text); }
const std::string& RZModGeneric::GetOperator() { return AdapterText(&RZXAGeneric::GetOperator); }
void RZModGeneric::SetCustomer(const std::string& text) { SetAdapterText(&RZXAGeneric::SetCustomer, text); }
const std::string& RZModGeneric::GetCustomer() { return AdapterText(&RZXAGeneric::GetCustomer); }
void RZModGeneric::SetProject(const std::string& text) { SetAdapterText(&RZXAGeneric::SetProject, text); }
const std::string& RZModGeneric::GetProject() { return AdapterText(&RZXAGeneric::GetProject); }
void RZModGeneric::SetComment(const std::string& text) { SetAdapterText(&RZXAGeneric::SetComment, text); }
const std::string& RZModGeneric::GetComment() { return AdapterText(&RZXAGeneric::GetComment); }
const std::string& RZModGeneric::GetDateTimeString() { return AdapterText(&RZXAGeneric::GetDateTimeString); }
const std::string& RZModGeneric::GetDocumentName() { return AdapterText(&RZXAGeneric::GetDocumentName); }
const std::string& RZModGeneric::GetDeviceSerialNumber() {
    return AdapterText(&RZXAGeneric::GetDeviceSerialNumber);
}
const std::string& RZModGeneric::GetVersion() { return AdapterText(&RZXAGeneric::GetVersion); }

void RZModGeneric::GetDateTime(RZDateTime& dateTime) {
    // Cleared first, so without an adapter the caller gets a default date and not its old
    // contents.
    dateTime = RZDateTime{};
    if (adapter_) {
        const RZXAGeneric::VKFDateTime stored = adapter_->GetDateTime();
        dateTime = {stored.year, stored.month, stored.day, stored.hour, stored.minute, stored.second, 0};
    }
}

void RZModGeneric::SetOverlay(std::uint32_t value) {
    if (adapter_) {
        adapter_->SetOverlay(value);
        adapter_->NotifyChanged();
    }
}

std::uint32_t RZModGeneric::GetOverlay() { return adapter_ ? adapter_->GetOverlay() : 0; }

void RZModGeneric::SetDiameterIndexUse(bool use) {
    if (adapter_) {
        adapter_->SetDiameterIndexUse(use);
        adapter_->NotifyChanged();
    }
}

bool RZModGeneric::GetDiameterIndexUse() { return adapter_ && adapter_->GetDiameterIndexUse(); }

// With a count of 12, index 11 is passed on and 12 becomes 254. The value 254 always arrives as
// 254, so it can be used to deselect the diameter.
void RZModGeneric::SetDiameterIndex(std::uint8_t index) {
    if (!adapter_) {
        return;
    }
    // The scan kind's knowledge base decides which indexes exist.
    adapter_->SetDiameterIndex(index < GetDiameterCount() ? index : kNoDiameter);
    adapter_->NotifyChanged();
}

std::uint8_t RZModGeneric::GetDiameterIndex() {
    return adapter_ ? adapter_->GetDiameterIndex() : kNoDiameter;
}

std::uint8_t RZModGeneric::GetDetectedDiameterIndex() {
    return adapter_ ? adapter_->GetDetectedDiameterIndex() : kNoDiameter;
}

bool RZModGeneric::HasCalibration() { return adapter_ && adapter_->HasCalibration(); }

bool RZModGeneric::IsCalibrationUsed() { return adapter_ && adapter_->IsCalibrationUsed(); }

void RZModGeneric::UseCalibration() {
    // A repeated call stops here, so it neither overwrites a diameter chosen since nor reports to
    // the analysis twice.
    if (IsCalibrationUsed()) {
        return;
    }
    if (adapter_) {
        adapter_->SetCalibrationUse(true);
        // Without a record the diameter settings stay as they are, though the analysis is still
        // told.
        if (adapter_->GetCalibration()) {
            ReadCalibration();
            // Goes through the virtual setters, so a scan kind's override takes part and this
            // class's index check applies to the calibrated code too.
            SetDiameterIndex(calibratedCode_);
            SetDiameterIndexUse(true);
        }
    }
    if (analysis_) {
        analysis_->CalibrationUsed();
    }
}

// Takes back only the use of the calibration; the diameter index and its use flag set by
// UseCalibration are not restored here.
void RZModGeneric::ResetCalibration() {
    if (!IsCalibrationUsed()) {
        return;
    }
    if (adapter_) {
        adapter_->SetCalibrationUse(false);
    }
    if (analysis_) {
        analysis_->CalibrationReset();
    }
}

bool RZModGeneric::IsAnalysable() { return adapter_ && adapter_->HasResultEntries(); }

void RZModGeneric::ClearResults() {
    if (adapter_) {
        adapter_->ClearResults();
    }
}

bool RZModGeneric::AreResultsComplete() { return adapter_ && adapter_->AreResultsComplete(); }

void RZModGeneric::SetDisplayOption(std::uint8_t value) {
    // Kept here as well, so GetDisplayOption works without a status holder; the next attach
    // replaces it with the holder's value if there is one.
    displayOption_ = value;
    if (status_) {
        status_->SetDisplayOption(value);
    }
}

bool RZModGeneric::HasSound() { return adapter_ && adapter_->HasSound(); }

void RZModGeneric::GetSound(VKF::SoundClip& clip) {
    clip = adapter_ ? adapter_->GetSound() : VKF::SoundClip{};
}

std::uint32_t RZModGeneric::GetSoundType() { return adapter_ ? adapter_->GetSoundType() : 0; }

bool RZModGeneric::LoadSound(const char* path) {
    // A failed load returns before the change notice, so listeners hear only of a sound that was
    // really taken.
    if (!adapter_ || !adapter_->LoadSound(path)) {
        return false;
    }
    adapter_->NotifyChanged();
    return true;
}

bool RZModGeneric::SaveSound(const char* path) { return adapter_ && adapter_->SaveSound(path); }

std::uint8_t RZModGeneric::GetAnalysisFlag() { return analysis_ ? analysis_->GetProgress() : 0; }

void RZModGeneric::SetDisplayDC(DisplayHandle handle) {
    // Remembered even without a display module; AttachToKernel hands it over later.
    dc_ = handle;
    if (display_) {
        display_->SetDC(handle);
    }
}

DisplayHandle RZModGeneric::GetDisplayBitmap() { return display_ ? display_->GetBitmap() : nullptr; }

bool RZModGeneric::HasMarkers() { return adapter_ && adapter_->HasMarkers(); }

void RZModGeneric::ClearMarkers() {
    markers_.clear();
    if (adapter_) {
        adapter_->ClearMarkers();
    }
}

void RZModGeneric::AddMarker(const VKF::MarkerEntry& marker) {
    // The copy lasts only until GetMarkers, which fills it again from the adapter's record.
    markers_.push_back(marker);
    if (adapter_) {
        adapter_->AddMarker(marker);
    }
}

void RZModGeneric::SetMarkers(const std::vector<VKF::MarkerEntry>& markers) {
    markers_ = markers;
    if (adapter_) {
        adapter_->SetMarkers(markers);
    }
}

const std::vector<VKF::MarkerEntry>& RZModGeneric::GetMarkers() {
    // Emptied first, so the list is empty when there is no record, even if markers were added
    // while no adapter was linked. The returned reference changes with the next marker call.
    markers_.clear();
    if (const VKF::ERDMarker_Generic* record = adapter_ ? adapter_->GetMarkerRecord() : nullptr) {
        markers_ = record->GetMarkers();
    }
    return markers_;
}

} // namespace MIREL
