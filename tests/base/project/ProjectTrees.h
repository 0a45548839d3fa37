#pragma once

#include <wx/string.h>

#include <filesystem>
#include <map>
#include <string>

// Fixture trees of project folders, written from tables and compared with
// diff -r.
namespace ProjectTrees {

// Relative path -> file content; a path ending in "/" is an empty folder.
using Tree = std::map<std::string, std::string>;

void Write(const std::filesystem::path& root, const Tree& tree);
// What diff -r prints for the two folders; empty when they are equal.
std::string Diff(const std::filesystem::path& actual, const std::filesystem::path& expected);
// A "ProjectInfo.jpr" with this project name, as the project model writes it.
std::string InfoText(const std::string& projectname);
wxString W(const std::filesystem::path& path);

} // namespace ProjectTrees
