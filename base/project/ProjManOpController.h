#pragma once

#include <wx/string.h>

#include <memory>

class Project;
class ProjectContainer;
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
    // Where the next copy goes, so that a question can name it: projects go
    // into a container, scans into a project.
    virtual void SetTarget(ProjectContainer* /*container*/) {}
    virtual void SetTargetProject(std::shared_ptr<Project> /*project*/) {}
    // The scan answers of one project copy do not reach into the next.
    virtual void ResetScanAnswers() {}
    // Told before each file is copied, once any question about it was
    // answered: a caller showing that a copy runs shows it from here, not
    // behind a question that comes first.
    virtual void OnCopying() {}
    virtual ~ProjManOpController() = default;
};
