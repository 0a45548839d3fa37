#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

// Save As of the open scan file as one file transaction: a raw scanner file
// is converted into the target, a scan file copied; a file already at the
// target is kept as its "~zscan" backup until the new file is whole, and put
// back when it is not. What the open document does with the new file (take
// its name, write its settings into it) the caller does when told.
class ScanSaveAs {
public:
    enum class Written { InPlace, Copied, Converted };
    using FileCopier = std::function<bool(const wxString& source, const wxString& target)>;
    // Takes the written file as the open document's: after a conversion by
    // opening it, after a copy by its name, then saves the settings into it.
    using Adopt = std::function<void(Written how)>;

    // Whether the file that Save As writes from the source holds the open
    // scan's settings: a raw file is converted into the current format, which
    // stores them; a copy keeps the source's format and stores them only
    // where the open document (settingsWritable) could store its own.
    static bool KeepsSettings(const wxFileName& source, bool settingsWritable);

    // Both paths absolute; copy writes a scan file to the target.
    ScanSaveAs(const wxFileName& source, const wxFileName& target, FileCopier copy);

    // True when the target holds the scan; the target onto the source itself
    // only saves the settings in place. A folder that cannot be written into
    // changes nothing.
    bool Run(const Adopt& adopt);

    // What went wrong, in the order it happened.
    const std::vector<wxString>& GetErrors() const { return errors_; }
    // The backup left beside the target when it could be neither removed nor
    // put back; not set otherwise.
    const wxFileName& GetBackup() const { return backup_; }

private:
    std::optional<Written> Write();
    void Restore();

    wxFileName source_;
    wxFileName target_;
    wxFileName backup_;
    FileCopier copy_;
    std::vector<wxString> errors_;
};
