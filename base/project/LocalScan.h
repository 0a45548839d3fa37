#pragma once

#include "base/project/Scan.h"

// A radar scan file (.zscan, or raw .zm) on a local or removable disk, read
// and written through the scan-file library.
class LocalScan : public Scan {
public:
    using Scan::Scan;

    wxString ReadScanName() override;
    // An open document of the same file takes the name and saves it itself, so
    // that the main window's document does not overwrite it later.
    bool WriteScanName(const wxString& text) override;
    wxString ReadComment() override;
    bool WriteComment(const wxString& text) override;
    bool StoreAudioCommentInHDF() override;
    // No stored comment is success and changes nothing.
    bool ReadAudioCommentFromHDF() override;
    bool DeleteAudioComment() override;
    void Refresh() override { ReadInfoWhenChanged(); }
    // Never throws: a missing or damaged file leaves empty texts, an unset
    // date, scan number 0 and no preview.
    void ReadInfo() override;
};
