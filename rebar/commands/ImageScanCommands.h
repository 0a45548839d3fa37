#pragma once

#include "rebar/commands/RZCommand.h"

namespace MIREL {

// The commands of image scans (and of block scans, which are image scans):
// analysis, depth cut, diameters and calibration. Each reads the user's
// choices from the status holder, applies them to the image model and posts
// the event that processes (4), analyses (6) or calibrates (7) again. The
// cut commands of the device have nothing to do in this program but stop
// the kernel.

class UI_IS_StartAnalysis_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_StartFullAnalysis_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_ShowDepthCut_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_HideDepthCut_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_IncDepthCut_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_DecDepthCut_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_DiameterChange_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_DoCalibrate_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_UseCalbration_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_ResetCalbration_Cmd : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override;
};

class UI_IS_CancelAnalysis_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

class UI_IS_ShowHorCut_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

class UI_IS_HideHorCut_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

class UI_IS_AnalyzeHorCut_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

class UI_IS_ShowVertCut_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

class UI_IS_HideVertCut_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

class UI_IS_AnalyzeVertCut_Cmd : public RZCancelCommand {
public:
    using RZCancelCommand::RZCancelCommand;
};

} // namespace MIREL
