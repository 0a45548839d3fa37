#pragma once

#include <wx/arrstr.h>

#include <memory>
#include <vector>

class Project;
class Scan;

// Deletes scans and whole projects, each through the project or container
// that lists it, and keeps the paths of what could not be deleted, so that
// the user learns what is left. What fails stays where it was and listed.
class ProjectDeleter {
public:
    // Each scan's project lists its scans again afterwards.
    void DeleteScans(const std::vector<std::shared_ptr<Scan>>& scans);
    void DeleteProjects(const std::vector<std::shared_ptr<Project>>& projects);

    // The full paths of the scans and project folders not deleted, in the
    // order they were tried.
    const wxArrayString& GetFailed() const { return failed_; }

private:
    wxArrayString failed_;
};
