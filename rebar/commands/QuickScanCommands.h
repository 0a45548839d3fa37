#pragma once

#include "rebar/commands/RZCommand.h"

namespace MIREL {

// The commands of quick scans: the zoom window of the display (each posts
// draw, 5, even when the window could not move), the diameter and the
// analysis.

class UI_QS_DiameterChange_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_QS_ZoomIn_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_QS_ZoomOut_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_QS_MoveZoomLeft_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_QS_MoveZoomRight_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_QS_ShowDefault_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

// Starts the analysis without stopping what runs: the kernel's state
// machine decides.
class UI_QS_StartAnalysis_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_QS_DetectDiameter_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

class UI_QS_CancelAnalysis_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

} // namespace MIREL
