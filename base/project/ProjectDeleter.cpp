/*
 * Deletes each item through its owner and goes on after a failure, collecting the paths that
 * remain.
 */
#include "base/project/ProjectDeleter.h"

#include "base/project/Project.h"
#include "base/project/ProjectContainer.h"
#include "base/project/Scan.h"

void ProjectDeleter::DeleteScans(const std::vector<std::shared_ptr<Scan>>& scans) {
    for (const auto& scan : scans) {
        Project* owner = scan ? scan->GetProject() : nullptr;
        if (!owner)
            continue;
        if (!owner->DeleteScan(scan))
            failed_.Add(scan->GetFullPath());
        // Done after a failed deletion too, so the list is renewed before the next scan.
        owner->LoadScans(nullptr);
    }
}

// Null entries are skipped; a project without a container counts as failed.
void ProjectDeleter::DeleteProjects(const std::vector<std::shared_ptr<Project>>& projects) {
    for (const auto& project : projects)
        if (project && (!project->GetContainer() || !project->GetContainer()->DeleteProject(project)))
            failed_.Add(project->GetPath());
}
