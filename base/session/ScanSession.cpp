#include "base/session/ScanSession.h"

#include "base/model/ModelBase.h"
#include "base/project/PathText.h"
#include "base/project/RawScanConversion.h"
#include "base/project/ScanNames.h"
#include "base/project/ScanSaveAs.h"
#include "base/project/StagedCopy.h"
#include "base/scan/FileExceptions.h"
#include "common/Exception.h"
#include "common/Log.h"

#include <wx/intl.h>

namespace {

using SaveKind = HDF::Scan::SaveKind;
using Outcome = HDF::Scan::SaveResult::Outcome;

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

// The model read the whole scan, not only its header.
bool HoldsData(const HDF::Scan& scan) { return scan.xSweeps.size() > 0 || scan.ySweeps.size() > 0; }

} // namespace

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
    const std::shared_ptr<HDF::Scan> previous = model_.GetCurrentScan();
    views_.Around(Views::Step::open, [&] {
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
    });
    // A failure can leave the model without a scan or with the half-opened
    // one: what was typed into the page then would belong to no scan the
    // user knows and stay in the model for the next one.
    const std::shared_ptr<HDF::Scan> held = model_.GetCurrentScan();
    opened.scanShown = held && (opened.Succeeded() || held == previous);
    views_.ShowOpened(opened);
    return opened;
}

HDF::Scan::SaveResult ScanSession::Write(HDF::Scan& scan, SaveKind kind, Views::Step step, bool* gaveUp) {
    model_.StoreSettingToJson(ModelBase::All);
    HDF::Scan::SaveResult result;
    const bool waited = views_.Around(step, [&] { result = scan.WriteUserSettings(kind); });
    if (gaveUp)
        *gaveUp = !waited;
    return result;
}

ScanSession::Saved ScanSession::Save() {
    views_.CommitEdits();
    return SaveWithoutCommit();
}

ScanSession::Saved ScanSession::SaveWithoutCommit() {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    if (!scan || !scan->settingsWritable)
        return Saved::notWritable;
    bool gaveUp = false;
    HDF::Scan::SaveResult result = Write(*scan, SaveKind::Checked, Views::Step::save, &gaveUp);
    if (result)
        return Saved::written;
    // A wait the user gave up wrote nothing, as the message said.
    if (gaveUp)
        return Saved::waitGivenUp;
    if (result.outcome == Outcome::ChangedElsewhere) {
        const Saved resolved = ResolveChange(*scan, false, result);
        if (resolved != Saved::failed)
            return resolved;
    }
    // The changes stay in the program only: the user must learn that the
    // file did not take them (a full stick, say) before closing it.
    questions_.SaveFailed(FileOf(*scan), result.why, nullptr);
    return Saved::failed;
}

bool ScanSession::Leave(Leaving leaving) {
    views_.CommitEdits();
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    if (!scan || !scan->settingsWritable)
        return true;
    // At the readers' cap the save writes a large file anew: a step of its
    // own before the next scan.
    HDF::Scan::SaveResult result =
        Write(*scan, SaveKind::OnlyIfChanged,
              leaving == Leaving::toNextScan ? Views::Step::saveBeforeNextScan : Views::Step::save, nullptr);
    if (result)
        return true;
    if (result.outcome == Outcome::ChangedElsewhere) {
        const Saved resolved = ResolveChange(*scan, true, result);
        if (resolved == Saved::stayed)
            return false;
        if (resolved != Saved::failed)
            return true;
    }
    // Only the explicit choice drops the changes.
    return questions_.SaveFailed(FileOf(*scan), result.why, &leaving);
}

ScanSession::Saved ScanSession::ResolveChange(HDF::Scan& scan, bool leaving, HDF::Scan::SaveResult& result) {
    const wxString path = FileOf(scan);
    for (;;) {
        switch (questions_.ChangedElsewhere(path, leaving)) {
        case Questions::ChangedAnswer::overwrite:
            result = scan.WriteUserSettings(SaveKind::Unchecked);
            return result ? Saved::written : Saved::failed;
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
            if (SaveAsWithoutCommit().written || !leaving)
                return Saved::savedAs;
        }
    }
}

bool ScanSession::CanSaveAs() const {
    const std::shared_ptr<HDF::Scan> scan = model_.GetCurrentScan();
    return scan && (HoldsData(*scan) || wxFileName::IsFileReadable(FileOf(*scan)));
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
    const wxString chosen = questions_.ChooseTarget(Normalised(FileOf(*scan)));
    if (chosen.empty())
        return done;
    done.chosen = true;
    // The scan may have a new name by the time the user chose.
    done.source = Normalised(FileOf(*scan));
    done.target = Normalised(chosen);
    if (!done.source.FileExists() && HoldsData(*scan)) {
        SaveAsFromMemory(*scan, done);
        views_.ShowSavedAs(done);
        return done;
    }
    done.keepsSettings = ScanSaveAs::KeepsSettings(done.source, scan->settingsWritable);
    ScanSaveAs saveAs(done.source, done.target, copy_);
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

void ScanSession::SaveAsFromMemory(HDF::Scan& scan, SavedAs& done) {
    done.keepsSettings = true;
    views_.Around(Views::Step::saveAs, [&] {
        try {
            model_.StoreSettingToJson(ModelBase::All);
            scan.SaveAs(done.target.GetFullPath().utf8_string(), MakeConvertedByText());
        } catch (const std::exception& e) {
            Log::LogException(e);
            done.errors.push_back(wxString::FromUTF8(e.what()));
            return;
        }
        done.written = true;
        scan.TakeFile(done.target.GetFullPath().utf8_string());
        scan.settingsWritable = true;
        scan.TakeSettingsAsStored();
    });
}
