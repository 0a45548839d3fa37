#pragma once

#include "base/project/Icon.h"
#include "base/project/OpenScanWriter.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

class Project;
class ProjectInfo;
namespace audio {
class AudioComment;
}

// One scan file of a project folder as the transfer panel lists it: its file
// name, the name and comment the user gave it, its recording date, preview,
// audio comment, device serial number and scan number. What is shown is read
// from the file and what the user edits is written back into it, so a scan
// keeps them wherever the file is copied.
class Scan {
public:
    // Kind and type follow from the file name; nothing is read yet.
    Scan(const wxString& fileName, Project* project, const wxDateTime& date);
    virtual ~Scan();
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    // Gives a device-named file the user's name after its device prefix
    // (RS_123456789_000012 + "Wall 1" = RS_123456789_000012_Wall_1) and writes
    // the name into the file; false when the display name ends up empty.
    virtual bool Rename(const wxString& newName);
    virtual wxString ReadScanName() = 0;
    virtual bool WriteScanName(const wxString& text) = 0;
    virtual wxString ReadComment() = 0;
    virtual bool WriteComment(const wxString& text) = 0;
    using Written = OpenScanWriter::Written;
    // The name or comment into the file, through the open scan's writer where
    // the file is the open scan's; the shown text is then what the file holds.
    Written StoreScanName(const wxString& text);
    Written StoreComment(const wxString& text);
    virtual bool StoreAudioCommentInHDF() = 0;
    virtual bool ReadAudioCommentFromHDF() = 0;
    virtual bool DeleteAudioComment() = 0;
    // Reads the information again when the file changed since the last read.
    virtual void Refresh() = 0;
    virtual bool WriteProjectInfo(const ProjectInfo& info);
    virtual void ReadInfo() = 0;
    // The device's name for the scan, "RS_123456789_000012.zscan"; empty while
    // type or kind are unknown.
    virtual wxString GetExportName();

    const wxString& GetFileName() const { return fileName; }
    void SetFileName(const wxString& name) { fileName = name; }
    // The project folder joined with the file name; the file name alone
    // without a project.
    wxString GetFullPath() const;
    wxString GetBaseName() const;
    bool Exists() const;
    bool IsRaw() const;

    // Each reads the file first when it changed.
    wxString GetName();
    const wxString& GetComment();
    const wxDateTime& GetDateTime();
    const Icon& GetIcon();
    bool IsEditable();
    // Whether the file opened as a scan of its kind: one without a preview
    // (older files carry none) is no damaged file.
    bool IsReadable();

    // The cached comment takes the text even when storing it failed.
    bool SetComment(const wxString& text, bool store);
    std::shared_ptr<audio::AudioComment> GetAudioComment() const { return audioComment; }
    void SetAudioComment(std::shared_ptr<audio::AudioComment> comment) { audioComment = std::move(comment); }
    // Shows the user's part of a stored device name (the text after its
    // 20-character device prefix) and any other stored name unchanged; false
    // when nothing is left to show.
    bool SetDisplayName(const wxString& storedName);
    // Converts a raw file into a scan file beside it and takes its name.
    void ConvertRaw();

    int GetKind() const { return kind; }
    int GetType() const { return type; }
    const wxString& GetSerialNumber() const { return serialNumber; }
    std::int32_t GetScanNumber() const { return scanNumber; }
    Project* GetProject() const { return project; }
    void SetProject(Project* owner) { project = owner; }

protected:
    // ReadInfo when the file's modification time changed since the last call,
    // or on the first call.
    void ReadInfoWhenChanged();

    wxString fileName;
    wxString displayName;
    Project* project;
    const int kind;
    int type;
    Icon preview;
    wxDateTime date;
    bool editable = false;
    bool readable = false;
    wxString comment;
    std::shared_ptr<audio::AudioComment> audioComment;
    wxString serialNumber;
    std::int32_t scanNumber = -1;

private:
    std::optional<std::filesystem::file_time_type> modificationTime;
};
