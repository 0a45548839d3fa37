/*
 * Keeps what is shown of a scan in step with its file. The getters here that return file contents
 * call Refresh first, and ReadInfoWhenChanged limits rereading by the modification time. A name or
 * comment to be stored goes to the open scan's writer when that has this file open, else to the
 * derived class's own write method. Rename ties these together and depends on its order, since
 * each later step finds the file through fileName.
 */
#include "base/project/Scan.h"

#include "base/project/AudioComment.h"
#include "base/project/PathText.h"
#include "base/project/Project.h"
#include "base/project/RawScanConversion.h"
#include "base/project/ScanNames.h"

#include <wx/filename.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// Device file names begin with "RS_<9-digit serial>_<6-digit number>".
constexpr std::size_t DevicePrefixLength = 19;

// The text up to the last ".", if any.
wxString StripExtension(const wxString& name) {
    const int dot = name.Find('.', true);
    return dot == wxNOT_FOUND ? name : name.Left(static_cast<std::size_t>(dot));
}
} // namespace

Scan::Scan(const wxString& fileName, Project* project, const wxDateTime& date)
    : fileName(fileName), project(project), kind(ScanKindFromName(fileName)),
      type(ScanTypeFromName(fileName)), date(date) {}

Scan::~Scan() = default;

// Reports success without writing; a derived class that stores the information overrides it.
bool Scan::WriteProjectInfo(const ProjectInfo&) { return true; }

wxString Scan::GetFullPath() const {
    if (project == nullptr)
        return fileName;
    return FromPath(ToPath(project->GetPath()) / ToPath(fileName));
}

wxString Scan::GetBaseName() const { return wxFileName(fileName).GetName(); }

bool Scan::Exists() const {
    std::error_code error;
    // Without a project the answer is false, whatever the file name points to.
    return project != nullptr && fs::exists(ToPath(GetFullPath()), error);
}

void Scan::ReadInfoWhenChanged() {
    std::error_code error;
    std::optional<fs::file_time_type> fileTime = fs::last_write_time(ToPath(GetFullPath()), error);
    if (error)
        fileTime.reset();
    // The time was taken before reading, so a write during ReadInfo shows up as a change on the
    // next call. If the time can't be had, a scan already read keeps its values for now, but the
    // empty time stored below makes the next call read again.
    if (!modificationTime || (fileTime && fileTime != modificationTime))
        ReadInfo();
    modificationTime = fileTime;
}

bool Scan::IsRaw() const { return IsRawScanFile(fileName); }

wxString Scan::GetName() {
    Refresh();
    return displayName.empty() ? GetBaseName() : displayName;
}

const wxString& Scan::GetComment() {
    Refresh();
    return comment;
}

const wxDateTime& Scan::GetDateTime() {
    Refresh();
    return date;
}

const Icon& Scan::GetIcon() {
    Refresh();
    return preview;
}

bool Scan::IsEditable() {
    Refresh();
    return editable;
}

bool Scan::IsReadable() {
    Refresh();
    return readable;
}

bool Scan::SetComment(const wxString& text, bool store) {
    comment = text;
    return store ? WriteComment(text) : true;
}

Scan::Written Scan::StoreScanName(const wxString& text) {
    OpenScanWriter* const writer = OpenScanWriter::Current();
    if (writer && writer->IsOpen(GetFullPath()))
        return writer->WriteScanName(text);
    return WriteScanName(text) ? Written::written : Written::failed;
}

Scan::Written Scan::StoreComment(const wxString& text) {
    OpenScanWriter* const writer = OpenScanWriter::Current();
    const Written written = writer && writer->IsOpen(GetFullPath()) ? writer->WriteComment(text)
                            : WriteComment(text)                    ? Written::written
                                                                    : Written::failed;
    // After the user's answer to another writer's save the file may hold
    // either text.
    if (written == Written::told)
        ReadComment();
    else if (written == Written::written)
        comment = text;
    // After a failure the cached comment is still the old one, unlike in SetComment, which takes
    // the text before writing.
    return written;
}

// For a file "RS_123456789_000012_Wall_1.zscan", the stored name "RS_123456789_000012_Wall_1" is
// cut after 20 characters and shows "Wall_1". The bare 19-character device name leaves nothing,
// and GetName then falls back to the base name.
bool Scan::SetDisplayName(const wxString& storedName) {
    const wxString base = StripExtension(storedName);
    if (base != GetBaseName())
        displayName = storedName;
    else
        displayName = base.length() > DevicePrefixLength + 1 ? base.Mid(DevicePrefixLength + 1) : wxString();
    return !displayName.empty();
}

// A conversion that fails returns the path it was given, so the file name stays as it was.
void Scan::ConvertRaw() { fileName = wxFileName(ConvertRawScanFile(GetFullPath())).GetFullName(); }

wxString Scan::GetExportName() {
    static const char TypeLetters[] = {'?', 'Q', 'S', 'B'};
    // Also keeps the index into TypeLetters within 1 to 3. Type 2, serial "1.2345.6789" and number
    // 12 give "RS_123456789_000012".
    if (type <= 0 || type > 3 || kind == 0)
        return wxString();
    wxString serial = serialNumber;
    serial.Replace(".", "");
    return wxString::Format("R%c_%s_%06d.%s", TypeLetters[type], serial, scanNumber,
                            wxFileName(fileName).GetExt());
}

bool Scan::Rename(const wxString& newName) {
    // The export name below is built from what the file holds.
    Refresh();
    const wxString currentBase = GetBaseName();
    const wxString prefix = currentBase.Left(DevicePrefixLength);
    wxString base = prefix;
    wxString rest = SanitizeName(newName);
    if (!rest.empty()) {
        // A name typed with the device prefix must not get it twice: "RS_123456789_000012_Wall"
        // becomes "_Wall", then "Wall". StartsWith leaves rest alone when there is no match.
        rest.StartsWith(prefix, &rest);
        rest.StartsWith("_", &rest);
        if (!rest.empty())
            base = prefix + "_" + rest;
    }

    const wxString extension = wxFileName(fileName).GetExt();
    const wxString currentPath = GetFullPath();
    const fs::path folder = ToPath(currentPath).parent_path();
    auto candidateFor = [&](const wxString& name) {
        return FromPath(folder / ToPath(name + "." + extension));
    };
    wxString candidate = candidateFor(base);
    std::error_code error;
    // Looks for a free name, as fs::rename would replace an existing file: "_1", then "_2" is
    // added. Meeting the scan's own path ends the search, so an unchanged name gets no suffix.
    for (int suffix = 1; fs::exists(ToPath(candidate), error) && candidate != currentPath; ++suffix)
        candidate = candidateFor(wxString::Format("%s_%d", base, suffix));

    const wxString exportBase = StripExtension(GetExportName());
    if (candidate != currentPath && currentBase.StartsWith(exportBase)) {
        fs::rename(ToPath(currentPath), ToPath(candidate), error);
        if (!error) {
            wxFileName renamed(fileName);
            renamed.SetFullName(wxFileName(candidate).GetFullName());
            // Must be set before StoreScanName, which finds the file through GetFullPath. If the
            // rename failed, the old name stays and is still the right path.
            fileName = renamed.GetFullPath();
        }
    }
    if (StoreScanName(newName) == Written::told) {
        // The user chose which name the file keeps.
        SetDisplayName(ReadScanName());
        return true;
    }
    return SetDisplayName(newName);
}
