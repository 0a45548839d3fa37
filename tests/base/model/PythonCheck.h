#pragma once

#include "tests/support/Shell.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace ModelTest {

// Runs a Python snippet in Debian's interpreter with one argument and returns
// what it printed; the argument travels through a file, never the command.
inline std::string RunPython(const std::string& script, const std::string& argumentFile) {
    const std::string command = std::string(KD_PYTHON) + " -c '" + script + "' '" + argumentFile + "'";
    return KdTest::CommandOutput(command);
}

} // namespace ModelTest
