#pragma once

// Running the outside programs that tests check against (Python, identify,
// diff) through the shell.

#include <string>

namespace KdTest {

// The text in single quotes: the shell takes nothing in it as its own syntax.
std::string ShellQuoted(const std::string& text);

// What a command run by the shell printed on its standard output; its exit
// status (-1 when it did not exit) in status. Throws when it cannot start.
std::string CommandOutput(const std::string& command, int* status = nullptr);

} // namespace KdTest
