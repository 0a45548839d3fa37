#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <string>

// The descriptive texts and creation date of one project, as kept in the
// project folder's "ProjectInfo.jpr" JSON file.
class ProjectInfo {
public:
    ProjectInfo() = default;
    ProjectInfo(const ProjectInfo&) = default;
    ProjectInfo& operator=(const ProjectInfo&) = default;
    virtual ~ProjectInfo() = default;

    // Where an information file is kept before it is rewritten, beside it: it
    // may hold more than was read (a damaged tail, another product's texts).
    static constexpr const char* BackupFileName = "ProjectInfo.~jpr";

    // A file in the older form, whose "Info" is an array of one-key objects, is
    // kept as BackupFileName and written again in the current form after it
    // was read; without the copy it stays as it is.
    bool Read(const wxString& path);
    // Sets the creation date to now when it is unset. The file is replaced only
    // once the new text is completely on disk.
    bool Write(const wxString& path);
    // Fields the document does not provide keep their values; a parse that
    // fails half-way keeps the fields assigned before the failure.
    bool Parse(const std::string& text);
    void Clear();

    // "2012-05-03 14:22:10"; empty when the date is unset.
    wxString GetCreationDateText() const;
    // "" gives "ProjectInfo.jpr", an existing folder the file inside it, any
    // other path is the file itself.
    static wxString MakeInfoFilePath(const wxString& path);

    const wxString& GetProjectname() const { return projectname; }
    const wxString& GetLocation() const { return location; }
    const wxString& GetObject() const { return object; }
    const wxString& GetCustomer() const { return customer; }
    const wxString& GetOperator() const { return operator_; }
    const wxString& GetComment() const { return comment; }
    const wxDateTime& GetCreationDate() const { return creationDate; }
    void SetProjectname(const wxString& text) { projectname = text; }
    void SetLocation(const wxString& text) { location = text; }
    void SetObject(const wxString& text) { object = text; }
    void SetCustomer(const wxString& text) { customer = text; }
    void SetOperator(const wxString& text) { operator_ = text; }
    void SetComment(const wxString& text) { comment = text; }
    void SetCreationDate(const wxDateTime& date) { creationDate = date; }

private:
    bool Parse(const std::string& text, bool& legacyForm);
    std::string Render() const;

    wxString projectname;
    wxString location;
    wxString object;
    wxString customer;
    wxString operator_;
    wxString comment;
    wxDateTime creationDate; // local time, whole seconds
};
