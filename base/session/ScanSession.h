#pragma once

#include "base/project/OpenScanWriter.h"
#include "base/scan/Scan.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModelBase;

// The open scan's life in the model: opening a file into it, saving its
// settings, Save As, leaving it for the next scan or the end of the program,
// and the answer to another writer's save of its file. The user is asked
// through Questions; what the windows show around and after each step they
// do as Views. Every step that saves, or leaves the scan, first has the views
// commit what is still being typed. The project page's name and comment of
// the open scan are saved by it too, with the same questions.
class ScanSession : public OpenScanWriter {
public:
    enum class Leaving { toNextScan, program };
    // Where the user goes after the step; none for a step that stays on the
    // scan.
    using Way = std::optional<Leaving>;

    // How an open ended; the texts that say so belong to the windows.
    struct Opened {
        enum class Result {
            opened,
            stayed, // the user stayed on the open scan to keep its changes
            inconsistent,
            internalError,
            newerScanVersion,
            newerRawVersion,
            notAScan,
        };
        // How far the opened scan's settings can be written.
        enum class Access {
            writable,
            rawFormat,      // read only; Save As converts it, with the settings
            readOnlyFormat, // read only; Save As copies it as it is
            readOnlyFile,
        };
        Result result = Result::notAScan;
        // The file opened (a converted raw file's new name) or tried.
        wxFileName file;
        Access access = Access::readOnlyFile;
        // The reader's version text of a newer file, and its own message.
        std::string version;
        std::string cause;
        // The model holds a scan the user knows: the opened one, or the one
        // before a failed open.
        bool scanShown = false;
        bool Succeeded() const { return result == Result::opened; }
    };

    // What a Save As did.
    struct SavedAs {
        bool chosen = false; // a target was chosen at all
        bool written = false;
        wxFileName source;
        wxFileName target;
        // What went wrong, in the order it happened, and a backup left beside
        // the target.
        std::vector<wxString> errors;
        wxFileName backup;
        // The new file holds the scan's settings.
        bool keepsSettings = false;
        // The scan's file is gone and no whole copy of its recording is
        // held: nothing was asked or written, the changes stay in the model.
        bool recordingLost = false;

        // What the user and the log are told of a save that went wrong, with
        // the files it concerned; empty when it went well.
        wxString Failure() const;
    };

    // What a save did.
    enum class Saved {
        written,     // the file holds the scan's settings
        notWritable, // no scan, or its settings are only read
        failed,      // told to the user
        waitGivenUp, // the user gave the wait for the file up: nothing written
        savedAs,     // a Save As wrote the scan into another file
        notSavedAs,  // a Save As was cancelled or failed (told): nothing written
        openedAgain, // the user chose to see the other writer's change
        discarded,   // on the way out the user chose to keep the other writer's change
        stayed,      // on the way out the user chose to stay on the scan
        // The file went away while the user was asked about the other
        // writer's save: the removal was told instead, the changes stay.
        removed,
    };

    class Questions {
    public:
        enum class ChangedAnswer { overwrite, giveUp, saveAs, stay };
        virtual ~Questions() = default;
        // Another program or window saved the file at path since the scan was
        // read or written. Giving up keeps the other writer's changes: on the
        // way out the user goes on without the own ones, else the scan opens
        // again; staying is offered on the way out only.
        virtual ChangedAnswer ChangedElsewhere(const wxString& path, Way leaving) = 0;
        // A save of the settings into path failed (why). On the way out true
        // lets the user go on without the changes and false stays; a save
        // asked for only tells.
        virtual bool SaveFailed(const wxString& path, const std::string& why, Way leaving) = 0;
        // The file a Save As of source writes; empty for a cancel.
        virtual wxString ChooseTarget(const wxFileName& source) = 0;
    };

    struct Removal;

    class Views {
    public:
        enum class Step { save, saveBeforeNextScan, saveBeforeExit, open, saveAs };
        virtual ~Views() = default;
        // Puts what is being typed into the model.
        virtual void CommitEdits() {}
        // Runs a step's work with what the windows show meanwhile; false when
        // the user gave up waiting for the file (nothing was written).
        virtual bool Around(Step, const std::function<void()>& work) {
            work();
            return true;
        }
        // Frames the scene of a scan just opened, before its first drawing.
        virtual void FrameOpened() {}
        // An open ended so (also the session's own opening again).
        virtual void ShowOpened(const Opened&) {}
        // A Save As ended so.
        virtual void ShowSavedAs(const SavedAs&) {}
        // The open scan's file was removed from outside.
        virtual void ShowRemoval(const Removal&) {}
    };

    using FileCopier = std::function<bool(const wxString& source, const wxString& target)>;

    ScanSession(ModelBase& model, Questions& questions, Views& views);

    // Leaves the open scan (saving it) and opens the file; a raw file is
    // converted beside it when convert is set and its folder writable.
    Opened Open(const wxFileName& file, bool convert);
    // The user's save of the open scan: its settings into its file, or, where
    // the file cannot take them (read only, or gone), Save As.
    Saved Save();
    // The open scan's settings into its file where it takes them; never asks
    // for another file.
    Saved SaveSettings();
    // Save As of the open scan, the new file then the open one; a scan whose
    // file is gone is written from the recording its document holds.
    SavedAs SaveAs();
    // A scan is open whose file Save As can copy, or whose recording its
    // document holds whole.
    bool CanSaveAs() const;
    // The open scan's file, absolute; none without a scan.
    wxFileName File() const;
    // The open scan's settings are written into its file: it is writable and
    // of a format that stores them.
    bool SettingsWritable() const;

    // What to tell of a removal of the open scan's file from outside: once
    // for each removal, none while the file is there or after this process
    // removed it itself (ForgetRemoval).
    struct Removal {
        wxFileName file;
        // The user changed the scan since it was read or written.
        bool changesKept = false;
        bool canSaveAs = false;
    };
    std::optional<Removal> TakeRemoval();
    // The removal taken, shown by the views.
    void TellRemoval();
    // The user removed the open scan's file through this window, knowing it
    // was open: nothing to tell.
    void ForgetRemoval();

    // Saves the open scan on the way out of it; whether the user may go on:
    // the save succeeded or was not needed, or the user chose to go on
    // without the changes.
    bool Leave(Leaving leaving);

    // The project page's edits of the open scan: into the model's document,
    // then saved as a settings save is, asking the same questions; told for
    // every outcome the user heard of (an answer to another writer's save, a
    // failure told, a wait given up), failed where the file takes no
    // settings.
    bool IsOpen(const wxString& path) const override;
    Written WriteScanName(const wxString& name) override;
    Written WriteComment(const wxString& text) override;

    // Save As copies the open scan file with this; a test may put a failing
    // copy in its place.
    void SetFileCopier(FileCopier copy) { copy_ = std::move(copy); }

private:
    // The views' step of a settings save on the way given.
    static Views::Step SaveStep(Way leaving);
    Opened OpenFile(const wxFileName& requested, bool convert);
    // The file read into the model, converted first where convert says;
    // what came of it goes into opened.
    void OpenInModel(Opened& opened, bool convert);
    // The model's settings written as kind says, inside the step's views;
    // gaveUp tells a wait the user gave up.
    HDF::SaveResult Write(HDF::SaveKind kind, Views::Step step, bool* gaveUp);
    // The answer to another writer's change, carried out; what became of the
    // scan's settings.
    Saved ResolveChange(HDF::Scan& scan, Way leaving, HDF::SaveResult& result);
    Saved SaveWithoutCommit();
    // The page's edit of the open scan, saved.
    Written SaveEdit(const std::function<void()>& edit);
    SavedAs SaveAsWithoutCommit();

    ModelBase& model_;
    Questions& questions_;
    Views& views_;
    FileCopier copy_;
    // The removed file told of, or forgotten.
    wxFileName removalTold_;
};
