#pragma once

#include "base/project/Scan.h"

namespace MIREL {
class IActiveModel;
}

// A file of the older electromagnetic rebar-scanner line (.vkf) in a project
// folder, read and written only through the one kernel (Mr50Kernel). Nothing
// of the kernel is kept between calls: each operation loads the file again.
class MirelScan : public Scan {
public:
    using Scan::Scan;

    // Gives the file the safe form of the name (Beam 3 -> Beam_3.vkf), with
    // "_1", "_2", ... while that name is taken; the content stays as it is.
    bool Rename(const wxString& newName) override;
    wxString ReadScanName() override { return GetName(); }
    // The name lives in the file name only.
    bool WriteScanName(const wxString&) override { return true; }
    wxString ReadComment() override;
    bool WriteComment(const wxString& text) override;
    bool StoreAudioCommentInHDF() override { return false; }
    bool ReadAudioCommentFromHDF() override { return false; }
    bool DeleteAudioComment() override { return false; }
    void Refresh() override { ReadInfoWhenChanged(); }
    // The project's object, operator, customer and name go into the file's
    // location, operator, customer and project texts.
    bool WriteProjectInfo(const ProjectInfo& info) override;
    // The 48 x 48 thumbnail, comment, date, serial number and the kind of
    // recording from the file loaded for its information; a file the kernel
    // cannot read changes nothing.
    void ReadInfo() override;
    wxString GetExportName() override;

    // Sets the kernel's file name and runs its load command, in full or for
    // the information only.
    static void LoadInKernel(const wxString& path, bool full);

private:
    // The kernel's model of this file after loading it, null when it did not
    // load.
    MIREL::IActiveModel* LoadFile(bool full);
    // Runs one of the kernel's user commands; false when it has none of that id.
    static bool RunCommand(int id);
};
