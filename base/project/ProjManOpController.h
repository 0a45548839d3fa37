#pragma once

#include <wx/string.h>

#include <memory>

class Project;
class Scan;

// What the caller of a copy or move decides on the way. The defaults let
// everything proceed, so a caller overrides only the questions it asks.
class ProjManOpController {
public:
    virtual bool IsCancelled() { return false; }
    // True replaces the scan files of the same name in the target folder.
    virtual bool OnScanExists(const std::shared_ptr<Scan>&, const wxString& /*targetFolder*/) { return true; }
    // True copies into the existing project folder of the same name.
    virtual bool OnProjectExists(const std::shared_ptr<Project>&, const wxString& /*targetProjectsFolder*/) {
        return true;
    }
    virtual ~ProjManOpController() = default;
};
