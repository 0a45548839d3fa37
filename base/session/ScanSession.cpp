#include "base/session/ScanSession.h"

#include "base/model/ModelBase.h"
#include "base/project/PathText.h"
#include "base/project/PrivateTempDir.h"
#include "base/project/RawScanConversion.h"
#include "base/project/ScanNames.h"
#include "base/project/ScanSaveAs.h"
#include "base/project/StagedCopy.h"
#include "base/scan/FileExceptions.h"
#include "common/Exception.h"
#include "common/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <wx/intl.h>

namespace {

namespace fs = std::filesystem;
using SaveKind = HDF::SaveKind;
using Outcome = HDF::SaveResult::Outcome;

// Makes the path absolute without expanding anything in it: a file name
// may hold "$".
wxFileName Normalised(const wxString& path) {
    wxFileName file(path);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG |
                   wxPATH_NORM_SHORTCUT);
    return file;
}

wxString FileOf(const HDF::Scan& scan) { return wxString::FromUTF8(scan.GetFileName()); }

// The reader's own message names a library call ("H5Fopen failed"): it goes
// to the log, and the windows say what it means for the user.
std::string CauseOf(const Exception& e) { return e.HasMessage() ? std::string(e.what()) : std::string(); }

// The recording of a scan whose file is gone, put back as a file of its
// name in a folder of its own in the private temporary folder, for as long as
// a Save As copies or converts it; removed with the folder afterwards.
class RestoredRecording {
public:
    // Throws Exception when it cannot be written.
    RestoredRecording(const HDF::RecordedFile& recorded, const wxFileName& original) {
        const fs::path parent = PrivateTempDir();
        if (parent.empty())
            throw Exception("There is no private folder for temporary files");
        std::string pattern = (parent / "recording-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw Exception("Cannot make a folder in \"" + parent.string() + "\": " + std::strerror(errno));
        folder_ = pattern;
        file_ = folder_ / ToPath(original.GetFullName());
        try {
            recorded.WriteTo(file_);
        } catch (...) {
            Remove();
            throw;
        }
    }
    ~RestoredRecording() { Remove(); }
    RestoredRecording(const RestoredRecording&) = delete;
    RestoredRecording& operator=(const RestoredRecording&) = delete;

    wxFileName File() const { return wxFileName(wxString::FromUTF8(file_.string())); }

private:
    void Remove() {
        std::error_code error;
        fs::remove_all(folder_, error);
        if (error)
            Log::Stream(Log::warning, "SaveAs")
                << "cannot remove \"" << folder_.string() << "\": " << error.message();
    }

    fs::path folder_;
    fs::path file_;
};

} // namespace

ScanSession::Views::Step ScanSession::SaveStep(Way leaving) {
    // At the readers' cap the save writes a large file anew: a step of its
    // own before the next scan.
    return leaving == Leaving::toNextScan ? Views::Step::saveBeforeNextScan : Views::Step::save;
}

ScanSession::ScanSession(ModelBase& model, Questions& questions, Views& views)
    : model_(model), questions_(questions), views_(views),
      copy_([](const wxString& source, const wxString& target) {
          return CopyFileVerified(ToPath(source), ToPath(target));
      }) {}

ScanSession::Opened ScanSession::Open(const wxFileName& file, bool convert) {
    if (!Leave(Leaving::toNextScan)) {
        Opened stayed;
        stayed.result = Opened::Result::stayed;
        stayed.file = file;
        stayed.scanShown = model_.GetCurrentScan() != nullptr;
        views_.ShowOpened(stayed);
        return stayed;
    }
    return OpenFile(file, convert);
}

ScanSession::Opened ScanSession::OpenFile(const wxFileName& requested, bool convert) {
    Opened opened;
    opened.file = Normalised(requested.GetFullPath());
    // Only told apart from the next scan: held, the scan given up would stay
    // in memory beside the next one's volumes.
    const std::weak_ptr<HDF::Scan> previous = model_.GetCurrentScan();
    views_.Around(Views::Step::open, [&] {
        // The scene is drawn once, when the views have heard of the new scan
        // and framed it.
        const auto renders = model_.GuardRenderBatch();
        OpenInModel(opened, convert);
        if (opened.Succeeded())
            views_.FrameOpened();
    });
    // A failure can leave the model without a scan or with the half-opened
    // one: what was typed into the page then would belong to no scan the
    // user knows and stay in the model for the next one.
    const std::shared_ptr<HDF::Scan> held = model_.GetCurrentScan();
    opened.scanShown = held && (opened.Succeeded() || held == previous.lock());
    views_.ShowOpened(opened);
    return opened;
}

void ScanSession::OpenInModel(Opened& opened, bool convert) {
    // The views hear of the new scan when the batch ends, before any box
    // of the opening: a box takes the focus, and a field that loses it
    // must show the scan the model holds by then, not the one before.
    const auto changes = model_.GuardChanges();
    try {
        HDF::Scan probe;
        probe.Open(opened.file.GetFullPath().utf8_string(), true, true);
        bool writable = false;
        if (convert && IsRawScanFile(opened.file.GetFullPath())) {
            if (wxFileName::IsDirWritable(opened.file.GetPath())) {
                opened.file = wxFileName(ConvertRawScanFile(opened.file.GetFullPath()));
                writable = true;
            }
        } else {
            writable = opened.file.IsFileWritable() && probe.settingsWritable;
        }
        model_.OpenScan(opened.file.GetFullPath().utf8_string(), !writable);
        // What the model filled in on opening is no change of the
        // user's: a scan left as it opened is not written on leaving.
        model_.StoreSettingToJson(ModelBase::All);
        model_.GetCurrentScan()->TakeSettingsAsStored();
        opened.result = Opened::Result::opened;
        if (writable)
            opened.access = Opened::Access::writable;
        else if (!opened.file.IsFileWritable())
            opened.access = Opened::Access::readOnlyFile;
        else if (ScanSaveAs::KeepsSettings(opened.file, false))
            opened.access = Opened::Access::rawFormat;
        else
            opened.access = Opened::Access::readOnlyFormat;
    } catch (const InconsistentDataException& e) {
        opened.result = Opened::Result::inconsistent;
        opened.cause = CauseOf(e);
    } catch (const InvalidParameterException& e) {
        opened.result = Opened::Result::internalError;
        opened.cause = CauseOf(e);
    } catch (const InvalidHdfFileVersionException& e) {
        opened.result = Opened::Result::newerScanVersion;
        opened.version = e.GetVersion();
    } catch (const InvalidScannerFileVersionException& e) {
        opened.result = Opened::Result::newerRawVersion;
        opened.version = e.GetVersion();
    } catch (const Exception& e) {
        opened.result = Opened::Result::notAScan;
        opened.cause = CauseOf(e);
    }
}

HDF::SaveResult ScanSession::Write(SaveKind kind, Views::Step step, bool* gaveUp) {
    HDF::SaveResult result;
    const bool waited = views_.Around(step, [&] { result = model_.SaveSettings(kind); });
    if (gaveUp)
        *gaveUp = !waited;
    return result;
}

ScanSession::Saved ScanSession::Save() {
    views_.CommitEdits();
    if (!model_.GetCurrentScan())
        return Saved::notWritable;
    // A scan whose file cannot take its settings can only go into another
    // file.
    if (!SettingsWritable())
        return SaveAsWithoutCommit().written ? Saved::savedAs : Saved::notSavedAs;
    return SaveWithoutCommit();
}

ScanSession::Saved ScanSession::SaveSettings() {
    views_.CommitEdits();
    return SaveWithoutCommit();
}

wxFileName ScanSession::File() const {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    return scan ? Normalised(FileOf(*scan)) : wxFileName();
}

bool ScanSession::SettingsWritable() const {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    return scan && scan->settingsWritable && File().IsFileWritable();
}

std::optional<ScanSession::Removal> ScanSession::TakeRemoval() {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    if (!scan)
        return std::nullopt;
    Removal removal;
    removal.file = File();
    if (removal.file.FileExists()) {
        removalTold_.Clear();
        return std::nullopt;
    }
    if (removalTold_.IsOk() && removalTold_ == removal.file)
        return std::nullopt;
    removalTold_ = removal.file;
    model_.StoreSettingToJson(ModelBase::All);
    removal.changesKept = scan->SettingsChanged();
    removal.canSaveAs = CanSaveAs();
    return removal;
}

void ScanSession::TellRemoval() {
    if (const std::optional<Removal> removal = TakeRemoval())
        views_.ShowRemoval(*removal);
}

void ScanSession::ForgetRemoval() { removalTold_ = File(); }

ScanSession::Saved ScanSession::SaveWithoutCommit() {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    if (!scan || !scan->settingsWritable)
        return Saved::notWritable;
    bool gaveUp = false;
    HDF::SaveResult result = Write(SaveKind::Checked, Views::Step::save, &gaveUp);
    if (result)
        return Saved::written;
    // A wait the user gave up wrote nothing, as the message said.
    if (gaveUp)
        return Saved::waitGivenUp;
    if (result.outcome == Outcome::ChangedElsewhere) {
        const Saved resolved = ResolveChange(*scan, std::nullopt, result);
        if (resolved != Saved::failed)
            return resolved;
    }
    // The changes stay in the program only: the user must learn that the
    // file did not take them (a full stick, say) before closing it.
    questions_.SaveFailed(FileOf(*scan), result.why, std::nullopt);
    return Saved::failed;
}

bool ScanSession::IsOpen(const wxString& path) const {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    std::error_code error;
    return scan && !path.empty() &&
           fs::equivalent(fs::path(scan->GetFileName()), fs::path(path.utf8_string()), error);
}

ScanSession::Written ScanSession::WriteScanName(const wxString& name) {
    return SaveEdit([&] { model_.GetCurrentScan()->userSettings.information["ScanName"] = ToUtf8(name); });
}

ScanSession::Written ScanSession::WriteComment(const wxString& text) {
    return SaveEdit([&] { model_.SetComment(ToUtf8(text)); });
}

ScanSession::Written ScanSession::SaveEdit(const std::function<void()>& edit) {
    views_.CommitEdits();
    if (!SettingsWritable())
        return Written::failed;
    edit();
    switch (SaveWithoutCommit()) {
    case Saved::written:
        return Written::written;
    case Saved::notWritable:
        return Written::failed;
    default:
        return Written::told;
    }
}

bool ScanSession::Leave(Leaving leaving) {
    views_.CommitEdits();
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    if (!scan || !scan->settingsWritable)
        return true;
    HDF::SaveResult result = Write(SaveKind::OnlyIfChanged, SaveStep(leaving), nullptr);
    if (result)
        return true;
    if (result.outcome == Outcome::ChangedElsewhere) {
        const Saved resolved = ResolveChange(*scan, leaving, result);
        // A removal told keeps the changes: the user saves them elsewhere
        // or leaves them with the next try.
        if (resolved == Saved::stayed || resolved == Saved::removed)
            return false;
        if (resolved != Saved::failed)
            return true;
    }
    // Only the explicit choice drops the changes.
    return questions_.SaveFailed(FileOf(*scan), result.why, leaving);
}

ScanSession::Saved ScanSession::ResolveChange(HDF::Scan& scan, Way leaving, HDF::SaveResult& result) {
    const wxString path = FileOf(scan);
    for (;;) {
        const Questions::ChangedAnswer answer = questions_.ChangedElsewhere(path, leaving);
        // The file may have gone while the box was up: there is nothing left
        // to write over or to read again, and the removal is what is true.
        const bool needsFile = answer == Questions::ChangedAnswer::overwrite ||
                               (answer == Questions::ChangedAnswer::giveUp && !leaving);
        if (needsFile && !wxFileName::FileExists(path)) {
            TellRemoval();
            return Saved::removed;
        }
        switch (answer) {
        case Questions::ChangedAnswer::overwrite: {
            // It may wait for the file as any save does.
            bool gaveUp = false;
            result = Write(SaveKind::Unchecked, SaveStep(leaving), &gaveUp);
            if (result)
                return Saved::written;
            return gaveUp && !leaving ? Saved::waitGivenUp : Saved::failed;
        }
        case Questions::ChangedAnswer::giveUp:
            // Nothing of this document is written any more, also not by the
            // open that replaces it.
            scan.settingsWritable = false;
            if (leaving)
                return Saved::discarded;
            OpenFile(wxFileName(path), false);
            return Saved::openedAgain;
        case Questions::ChangedAnswer::stay:
            if (leaving)
                return Saved::stayed;
            continue;
        case Questions::ChangedAnswer::saveAs:
            // A Save As cancelled on the way out asks again.
            if (SaveAsWithoutCommit().written)
                return Saved::savedAs;
            if (!leaving)
                return Saved::notSavedAs;
        }
    }
}

bool ScanSession::CanSaveAs() const {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    return scan && (scan->GetRecordedFile().IsHeld() || wxFileName::IsFileReadable(FileOf(*scan)));
}

wxString ScanSession::SavedAs::Failure() const {
    if (written && errors.empty())
        return {};
    wxString text = _("Errors occurred while saving");
    if (errors.empty()) {
        text += ".\n\n";
    } else {
        text += ":\n\n";
        for (const wxString& error : errors)
            text += error + "\n";
    }
    text += "Source file:\n" + source.GetFullPath() + "\nTarget file:\n" + target.GetFullPath() + "\n";
    // A backup is named only where one was left beside the target.
    if (backup.IsOk())
        text += "Backup file:\n" + backup.GetFullPath() + "\n";
    return text;
}

ScanSession::SavedAs ScanSession::SaveAs() {
    views_.CommitEdits();
    return SaveAsWithoutCommit();
}

ScanSession::SavedAs ScanSession::SaveAsWithoutCommit() {
    SavedAs done;
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    if (!scan)
        return done;
    // Opening aligned and padded the sweeps for the volumes: what a copy of
    // a scan whose file is gone can hold is the recording as it was read.
    if (!Normalised(FileOf(*scan)).FileExists() && !scan->GetRecordedFile().IsHeld()) {
        done.source = Normalised(FileOf(*scan));
        done.recordingLost = true;
        views_.ShowSavedAs(done);
        return done;
    }
    const wxString chosen = questions_.ChooseTarget(Normalised(FileOf(*scan)));
    if (chosen.empty())
        return done;
    done.chosen = true;
    // The scan may have a new name by the time the user chose.
    done.source = Normalised(FileOf(*scan));
    done.target = Normalised(chosen);
    std::optional<RestoredRecording> restored;
    if (!done.source.FileExists()) {
        try {
            restored.emplace(scan->GetRecordedFile(), done.source);
        } catch (const std::exception& e) {
            Log::LogException(e);
            done.errors.push_back(wxString::FromUTF8(e.what()));
            views_.ShowSavedAs(done);
            return done;
        }
    }
    done.keepsSettings = ScanSaveAs::KeepsSettings(done.source, scan->settingsWritable);
    ScanSaveAs saveAs(restored ? restored->File() : done.source, done.target, copy_);
    views_.Around(Views::Step::saveAs, [&] {
        done.written = saveAs.Run([&](ScanSaveAs::Written how) {
            if (how != ScanSaveAs::Written::InPlace) {
                scan->TakeFile(done.target.GetFullPath().utf8_string());
                scan->settingsWritable = done.keepsSettings;
            }
            // Opening the converted file first saves what was changed on the
            // raw scan into it.
            if (how == ScanSaveAs::Written::Converted && Leave(Leaving::toNextScan))
                OpenFile(done.target, false);
            SaveWithoutCommit();
        });
    });
    done.errors = saveAs.GetErrors();
    done.backup = saveAs.GetBackup();
    views_.ShowSavedAs(done);
    return done;
}
