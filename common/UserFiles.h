#pragma once

#include <filesystem>
#include <string>

// The folder an XDG variable names when it holds an absolute path, else
// $HOME plus the fallback (".config", ".cache").
std::filesystem::path XdgFolder(const char* variable, const char* fallback);

// A file the user may adjust beside the program ("init.lua", "kernel.cfg",
// "DefaultApplicationSettings.cfg"): $XDG_CONFIG_HOME/TPX/<name> (~/.config
// when unset) when it exists, else the program folder's; empty when neither
// exists. The working folder is never looked at, so that a stranger's folder
// cannot inject a script or settings.
std::filesystem::path FindUserFile(const std::string& name, const std::filesystem::path& programFolder);

// The folder of the running program's executable; empty when the system does
// not tell.
std::filesystem::path ProgramFolder();
