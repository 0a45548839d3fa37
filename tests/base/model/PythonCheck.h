#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace ModelTest {

// Runs a Python snippet in Debian's interpreter with one argument and returns
// what it printed; the argument travels through a file, never the command.
inline std::string RunPython(const std::string& script, const std::string& argumentFile) {
    const std::string command = std::string(KD_PYTHON) + " -c '" + script + "' '" + argumentFile + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return "popen failed";
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr)
        out += buffer.data();
    return out;
}

} // namespace ModelTest
