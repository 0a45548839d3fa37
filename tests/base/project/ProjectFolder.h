#pragma once

#include <filesystem>
#include <string>

// A fresh folder for one test, removed with its content at the end.
class ProjectFolder {
public:
    ProjectFolder();
    ~ProjectFolder();
    ProjectFolder(const ProjectFolder&) = delete;
    ProjectFolder& operator=(const ProjectFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Copies a file of the generated fixtures (relative to their folder) in.
    std::filesystem::path Add(const std::string& fixture) const;

private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// The first line that check_project.py prints for the command.
std::string Check(const std::string& command, const std::filesystem::path& file,
                  const std::string& extra = "");
