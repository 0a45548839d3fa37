#pragma once

#include "base/lua/ScriptClass.h"

class ModelBase;

namespace Lua {

// Script class "Visualization": drives the analysis view through the
// document model: shows a scan, moves and styles the cross sections, styles
// the 3D objects, turns the camera and takes screenshots.
class View3D;

class Model : public WrapperBase {
public:
    static constexpr char className[] = "Visualization";
    static const Method<Model> methods[];

    explicit Model(lua_State* L = nullptr);

    // Also takes the connector's model.
    void SetConnector(GuiConnector* connector) override;
    bool IsValid() override;

    int VisualizeScan(lua_State* L);
    int SetViewPerspective3D(lua_State* L);
    int SetObjectVisibility3D(lua_State* L);
    int GetObjectVisibility3D(lua_State* L);
    int SetObjectColor3D(lua_State* L);
    int GetObjectColor3D(lua_State* L);
    int GetCrossSection(lua_State* L);
    int SetCrossSectionData(lua_State* L);
    int SetCrossSectionPos(lua_State* L);
    int GetMaxCrossSectionPos(lua_State* L);
    int SetCrossSectionColor(lua_State* L);
    int SetCrossSectionContrast(lua_State* L);
    int SetCrossSectionTransparency(lua_State* L);
    int SetCrossSectionZThickness(lua_State* L);
    int SetCrossSectionZSumUpType(lua_State* L);
    int ShowCrossSection(lua_State* L);
    int HideCrossSection(lua_State* L);
    int GetScreenshot(lua_State* L);
    int SetDisplayThreshold(lua_State* L);
    int SetMaxVisibleDepth(lua_State* L);
    int Render(lua_State* L);
    int UpdateAll(lua_State* L);
    int DiscardCurrentScan(lua_State* L);
    int GetCurrentScan(lua_State* L);
    int UnitsScaleFrom_mm(lua_State* L);
    int New(lua_State* L);

private:
    int SetCrossSectionVisible(lua_State* L, const char* method, bool visible);
    // The view's renderer, or null with the invalid-state text logged.
    View3D* GetView();

    ModelBase* model_ = nullptr;
};

} // namespace Lua
