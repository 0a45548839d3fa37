#pragma once

#include "rebar/commands/RZCommand.h"

namespace MIREL {

// The commands of block scans: the whole 3 x 3 block, or the sub-scan the
// status holder names. Both process again (4); the diameter choice goes back
// to that of the view shown.

class UI_BS_ShowFullScan_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_BS_ShowSubScan_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

} // namespace MIREL
