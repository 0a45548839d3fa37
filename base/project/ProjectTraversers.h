#pragma once

#include <wx/dir.h>

#include <vector>

// The walks over project folders. They are meant for wxDir::Traverse with
// wxDIR_NO_FOLLOW, so that a symbolic link is reported as the link itself:
// a walk never leaves the tree it was started on and cannot loop.

// The direct subfolders of a Projects folder that hold "ProjectInfo.jpr";
// nothing below them is entered.
class wxPrjContainerDirTraverser : public wxDirTraverser {
public:
    explicit wxPrjContainerDirTraverser(std::vector<wxString>& folders) : folders_(folders) {}
    wxDirTraverseResult OnFile(const wxString&) override { return wxDIR_CONTINUE; }
    wxDirTraverseResult OnDir(const wxString& folder) override;

private:
    std::vector<wxString>& folders_;
};

// The highest number of the folders named "PRJ_" and digits (any case), at
// any depth; 0 when there is none.
class wxProjectNoTraverser : public wxDirTraverser {
public:
    explicit wxProjectNoTraverser(unsigned long& highest) : highest_(highest) {}
    wxDirTraverseResult OnFile(const wxString&) override { return wxDIR_CONTINUE; }
    wxDirTraverseResult OnDir(const wxString& folder) override;

private:
    unsigned long& highest_;
};

// Every entry below a folder in the order met, folders with a path
// separator appended; deleting from the last to the first empties each
// folder before it is removed.
class wxProjectDeleteTraverser : public wxDirTraverser {
public:
    explicit wxProjectDeleteTraverser(std::vector<wxString>& entries) : entries_(entries) {}
    wxDirTraverseResult OnFile(const wxString& file) override;
    wxDirTraverseResult OnDir(const wxString& folder) override;

private:
    std::vector<wxString>& entries_;
};

// The names (with extension) of a folder's own files, hidden ones left out.
class wxLpPrjDirTraverser : public wxDirTraverser {
public:
    explicit wxLpPrjDirTraverser(std::vector<wxString>& names) : names_(names) {}
    wxDirTraverseResult OnFile(const wxString& file) override;
    wxDirTraverseResult OnDir(const wxString&) override { return wxDIR_IGNORE; }

private:
    std::vector<wxString>& names_;
};
