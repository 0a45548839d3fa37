#include "rebar/commands/CommandTable.h"

#include "rebar/commands/BlockScanCommands.h"
#include "rebar/commands/FileCommands.h"
#include "rebar/commands/ImageScanCommands.h"
#include "rebar/commands/QuickScanCommands.h"
#include "rebar/commands/SoundCommands.h"

namespace MIREL {

// Ids without a creator make no command: the key, test and utility ids have
// no class. The order of the rows is the order of the name hash.
const std::array<CommandRow, kCommandCount>& BuiltInCommands() {
    static const std::array<CommandRow, kCommandCount> kTable{{
        {1, "UI_IS_StartFullAnalysis", CreateCommandOf<UI_IS_StartFullAnalysis_Cmd>},
        {2, "UI_IS_CancelAnalysis", CreateCommandOf<UI_IS_CancelAnalysis_Cmd>},
        {3, "UI_IS_ShowVertCut", CreateCommandOf<UI_IS_ShowVertCut_Cmd>},
        {4, "UI_TEST_5", nullptr},
        {5, "UI_UTIL_3", nullptr},
        {6, "UI_UTIL_5", nullptr},
        {7, "UI_AU_GetSound", CreateCommandOf<UI_AU_GetSound_Cmd>},
        {8, "UI_QS_ZoomIn", CreateCommandOf<UI_QS_ZoomIn_Cmd>},
        {9, "UI_PR_ActualizeDrawing", CreateCommandOf<UI_PR_ActualizeDrawing_Cmd>},
        {10, "UI_MM_KEY_F2", nullptr},
        {11, "UI_QS_MoveZoomLeft", CreateCommandOf<UI_QS_MoveZoomLeft_Cmd>},
        {12, "UI_IS_DecDepthCut", CreateCommandOf<UI_IS_DecDepthCut_Cmd>},
        {13, "UI_MM_KEY_F3", nullptr},
        {14, "UI_QS_StartAnalysis", CreateCommandOf<UI_QS_StartAnalysis_Cmd>},
        {15, "UI_AU_DeleteSound", CreateCommandOf<UI_AU_DeleteSound_Cmd>},
        {16, "UI_QS_ZoomOut", CreateCommandOf<UI_QS_ZoomOut_Cmd>},
        {17, "UI_IS_DoCalibrate", CreateCommandOf<UI_IS_DoCalibrate_Cmd>},
        {18, "UI_TEST_4", nullptr},
        {19, "UI_IS_UseCalbration", CreateCommandOf<UI_IS_UseCalbration_Cmd>},
        {20, "UI_BS_ShowSubScan", CreateCommandOf<UI_BS_ShowSubScan_Cmd>},
        {21, "UI_IS_HideHorCut", CreateCommandOf<UI_IS_HideHorCut_Cmd>},
        {22, "UI_IS_DiameterChange", CreateCommandOf<UI_IS_DiameterChange_Cmd>},
        {23, "UI_UTIL_4", nullptr},
        {24, "UI_IS_HideVertCut", CreateCommandOf<UI_IS_HideVertCut_Cmd>},
        {25, "UI_IS_ShowDepthCut", CreateCommandOf<UI_IS_ShowDepthCut_Cmd>},
        {26, "UI_TEST_1", nullptr},
        {27, "UI_MM_KEY_TOP", nullptr},
        {28, "UI_BS_ShowFullScan", CreateCommandOf<UI_BS_ShowFullScan_Cmd>},
        {29, "UI_IS_ResetCalbration", CreateCommandOf<UI_IS_ResetCalbration_Cmd>},
        {30, "UI_QS_DetectDiameter", CreateCommandOf<UI_QS_DetectDiameter_Cmd>},
        {31, "UI_QS_DiameterChange", CreateCommandOf<UI_QS_DiameterChange_Cmd>},
        {32, "UI_IS_AnalyzeHorCut", CreateCommandOf<UI_IS_AnalyzeHorCut_Cmd>},
        {33, "UI_TEST_3", nullptr},
        {34, "UI_UTIL_1", nullptr},
        {35, "UI_QS_CancelAnalysis", CreateCommandOf<UI_QS_CancelAnalysis_Cmd>},
        {36, "UI_UTIL_2", nullptr},
        {37, "UI_PR_LoadInfoOnly", CreateCommandOf<UI_PR_LoadInfoOnly_Cmd>},
        {38, "UI_MM_KEY_RIGHT", nullptr},
        {39, "UI_IS_AnalyzeVertCut", CreateCommandOf<UI_IS_AnalyzeVertCut_Cmd>},
        {40, "UI_MM_KEY_F5", nullptr},
        {41, "UI_IS_IncDepthCut", CreateCommandOf<UI_IS_IncDepthCut_Cmd>},
        {42, "UI_MM_KEY_DOWN", nullptr},
        {43, "UI_MM_KEY_F4", nullptr},
        {44, "UI_AU_SetSound", CreateCommandOf<UI_AU_SetSound_Cmd>},
        {45, "UI_IS_ShowHorCut", CreateCommandOf<UI_IS_ShowHorCut_Cmd>},
        {46, "UI_PR_LoadFile", CreateCommandOf<UI_PR_LoadFile_Cmd>},
        {47, "UI_TEST_2", nullptr},
        {48, "UI_PR_SaveFile", CreateCommandOf<UI_PR_SaveFile_Cmd>},
        {49, "UI_QS_MoveZoomRight", CreateCommandOf<UI_QS_MoveZoomRight_Cmd>},
        {50, "UI_MM_KEY_F1", nullptr},
        {51, "UI_MM_KEY_LEFT", nullptr},
        {52, "UI_IS_HideDepthCut", CreateCommandOf<UI_IS_HideDepthCut_Cmd>},
        {53, "UI_IS_StartAnalysis", CreateCommandOf<UI_IS_StartAnalysis_Cmd>},
        {54, "UI_QS_ShowDefault", CreateCommandOf<UI_QS_ShowDefault_Cmd>},
    }};
    return kTable;
}

} // namespace MIREL
