/*
 * Keeps one process-wide command table, built on first use, which Set replaces as a whole.
 */
#include "pc/workspace/WorkspaceCommands.h"

namespace {

WorkspaceCommands& Table() {
    static WorkspaceCommands table;
    return table;
}

} // namespace

const WorkspaceCommands& WorkspaceCommands::Get() { return Table(); }

void WorkspaceCommands::Set(WorkspaceCommands commands) { Table() = std::move(commands); }
