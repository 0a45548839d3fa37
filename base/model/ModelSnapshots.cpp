/*
 * Turns pictures into the BMP previews held by the open scan and moves the model's settings in and
 * out of snapshots. Saving and snapshot creation first write the current settings into the scan's
 * document and then let the scan store them. Restoring goes the other way: the snapshot's settings
 * replace the scan's, are applied to the model and are announced as a change of everything.
 * Without an open scan, the operations that store or save report failure.
 */
#include "base/model/Model.h"

#include "base/model/SnapshotClock.h"
#include "base/preview/PreviewImage.h"
#include "base/scan/Scan.h"

#include <vtkRenderer.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <chrono>
#include <thread>

// Previews, snapshots and the comment of the open scan.

namespace {
constexpr int ThumbnailEdges[] = {32, 48, 96};
constexpr auto SnapshotWaitStep = std::chrono::milliseconds(100);

// The BMP encoder; without an application object it is not there.
void EnsureImageHandlers() {
    // The static initialiser runs once per process, even with concurrent callers, and the lookup
    // avoids registering a second BMP handler. wxImage takes ownership of the new handler.
    static const bool added = [] {
        if (wxImage::FindHandler(wxBITMAP_TYPE_BMP) == nullptr)
            wxImage::AddHandler(new wxBMPHandler);
        return true;
    }();
    (void)added;
}

// The centred square of a landscape or portrait picture.
wxImage CentredSquare(const wxImage& image) {
    // A 640 x 480 picture loses 80 columns on each side and gives 480 x 480; a square one comes
    // back whole through the last return.
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w > h)
        return image.GetSubImage(wxRect((w - h) / 2, 0, h, h));
    return image.GetSubImage(wxRect(0, (h - w) / 2, w, w));
}
} // namespace

bool ModelBase::StorePreviewImage(const wxImage& image, int size) {
    if (!scan_ || !image.IsOk())
        return false;
    EnsureImageHandlers();
    // Size 0 is the key of the picture in its own dimensions. Any other size scales both sides to
    // that edge, which distorts a picture that is not square, so thumbnails are made from the
    // centred square.
    const wxImage scaled = size == 0 ? image : image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    wxMemoryOutputStream stream;
    if (!scaled.SaveFile(stream, wxBITMAP_TYPE_BMP))
        return false;
    std::vector<std::uint8_t> bytes(stream.GetSize());
    stream.CopyTo(bytes.data(), bytes.size());
    scan_->previewImages[size] = std::move(bytes);
    return true;
}

// Finds only sizes that were stored under exactly this key; nothing is scaled from another size.
wxImage ModelBase::GetPreviewImage(int size) const {
    if (!scan_)
        return wxImage();
    const auto found = scan_->previewImages.find(size);
    return found == scan_->previewImages.end() ? wxImage() : DecodePreviewImage(found->second);
}

bool ModelBase::SetPreviewImage(const wxImage& image) {
    if (!image.IsOk())
        return false;
    bool stored = StorePreviewImage(image, 0);
    const wxImage square = CentredSquare(image);
    // The store call stands before the && so that an earlier failure does not skip the remaining
    // thumbnails; the result is true only if all pictures were stored.
    for (const int edge : ThumbnailEdges)
        stored = StorePreviewImage(square, edge) && stored;
    return stored;
}

void ModelBase::SetComment(const std::string& comment) {
    comment_ = comment;
    NotifyChange(Comment);
}

HDF::SaveResult ModelBase::SaveSettings(HDF::SaveKind kind) {
    if (!scan_)
        return {HDF::SaveResult::Outcome::Failed, "no scan is open"};
    // Must precede the write, so that the document holds the model's present state for every
    // change type.
    StoreSettingToJson(All);
    return scan_->WriteUserSettings(kind);
}

int Model::AddSnapshot() {
    if (!scan_)
        return -1;
    StoreSettingToJson(All);
    return scan_->AddSnapshot(NextSnapshotName(), scan_->userSettings);
}

HDF::SaveResult Model::SaveWithSnapshot() {
    if (!scan_)
        return {HDF::SaveResult::Outcome::Failed, "no scan is open"};
    StoreSettingToJson(All);
    return scan_->WriteUserSettingsAndSnapshot(NextSnapshotName(), scan_->userSettings);
}

// The previous name, a clock and a 100 ms sleep go to the free function, so any waiting it does
// blocks the calling thread. The returned reference is to a member that the next call overwrites.
const std::string& Model::NextSnapshotName() {
    lastSnapshotName_ = ::NextSnapshotName(
        lastSnapshotName_, [] { return std::time(nullptr); },
        [] { std::this_thread::sleep_for(SnapshotWaitStep); });
    return lastSnapshotName_;
}

int Model::GetSnapshotCount() const { return scan_ ? scan_->GetSnapshotCount() : 0; }

void Model::DeleteSnapshot(const std::string& name) {
    if (scan_)
        scan_->DeleteSnapshot(name);
}

Snapshot Model::GetSnapshotByName(const std::string& name) const {
    return scan_ ? scan_->GetSnapshotByName(name) : Snapshot();
}

Snapshot Model::GetSnapshotByIndex(int index) const {
    return scan_ ? scan_->GetSnapshotByIndex(index) : Snapshot();
}

void Model::RestoreSnapshot(const std::string& name) {
    const Snapshot snapshot = GetSnapshotByName(name);
    // The scan's settings are replaced before the model is changed, and processing is applied
    // ahead of visualization. The snapshot is a local copy, so notifications during the restore
    // cannot alter what is being applied.
    if (scan_)
        scan_->userSettings = snapshot.settings;
    ApplyProcessingSettings(snapshot.settings.application);
    ApplyVisualizationSettings(snapshot.settings);
    // Applying the settings can move the camera, so the clipping planes are fitted to the scene
    // again.
    renderer3D_->ResetCameraClippingRange();
    NotifyChange(All);
}
