#pragma once

#include <wx/string.h>

// One project folder. So far only what its scans need: the folder they live
// in.
class Project {
public:
    explicit Project(const wxString& path) : path_(path) {}
    virtual ~Project() = default;

    const wxString& GetPath() const { return path_; }

private:
    wxString path_;
};
