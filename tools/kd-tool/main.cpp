#include "tools/kd-tool/Command.h"

#include "base/project/PathText.h"
#include "base/vis/KeptTransformPlans.h"
#include "common/Exception.h"

#include <csignal>
#include <exception>
#include <iostream>

namespace KdTool {
std::map<std::string, Command>& Command::Table() {
    static std::map<std::string, Command> table;
    return table;
}
} // namespace KdTool

namespace {
void PrintUsage(std::ostream& out) {
    out << "usage: kd-tool COMMAND [ARGS]\n\ncommands:\n";
    for (const auto& [name, command] : KdTool::Command::Table())
        out << "  " << name << " " << command.usage << "\n      " << command.summary << "\n";
}
} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which
    // every writer reports and recovers from, instead of killing the process
    // halfway through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintUsage(std::cout);
        return 0;
    }
    // File names as the program's toolkit converts them, also those that are
    // not UTF-8.
    wxConvFileName = &PathConverter();
    const auto& table = KdTool::Command::Table();
    const auto it = table.find(name);
    if (it == table.end()) {
        std::cerr << "kd-tool: unknown command \"" << name << "\"\n";
        PrintUsage(std::cerr);
        return 2;
    }
    // Commands that process a scan plan its transforms from the record of
    // earlier runs, and leave the plans they measured to the next.
    const KeptTransformPlans plans(KeptTransformPlans::UserFile());
    try {
        return it->second.run(KdTool::Arguments(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "kd-tool " << name << ": " << e.what() << "\n";
        return 1;
    }
}
