/*
 * Passes a script's rebar positions on to the model's ground-truth scene, turning metres into
 * millimetres on the way. SetConnector derives the model from the connector and the scene from the
 * model, and either may be null. Clear and AddRebar therefore ask IsValid before they touch the
 * scene.
 */
#include "base/lua/GroundTruth.h"

#include "base/groundtruth/Scene.h"
#include "base/lua/GuiConnector.h"
#include "base/model/ModelBase.h"

namespace Lua {
namespace {

constexpr float kMillimetresPerMetre = 1000.0F;

// The field of the table at index, as a number in metres.
float Coordinate(lua_State* L, int table, const char* field) {
    lua_getfield(L, table, field);
    const auto metres = static_cast<float>(CheckNumber(L, -1, GroundTruth::className));
    lua_pop(L, 1);
    // A field of 1.5 comes back as 1500.
    return metres * kMillimetresPerMetre;
}

::GroundTruth::Point PointArgument(lua_State* L, int table) {
    return {Coordinate(L, table, "x"), Coordinate(L, table, "y"), Coordinate(L, table, "z")};
}

} // namespace

const Method<GroundTruth> GroundTruth::methods[] = {
    {"Clear", &GroundTruth::Clear},
    {"AddRebar", &GroundTruth::AddRebar},
    {"new", &GroundTruth::New},
    {nullptr, nullptr},
};

// Called from a constructor, this reaches the class's own SetConnector, so model_ and scene_ are
// filled as well.
GroundTruth::GroundTruth(lua_State* L) { SetConnector(L ? GlobalGuiConnector.load() : nullptr); }

void GroundTruth::SetConnector(GuiConnector* connector) {
    WrapperBase::SetConnector(connector);
    model_ = connector ? connector->GetModel() : nullptr;
    scene_ = model_ ? model_->GetGroundTruthScene() : nullptr;
}

bool GroundTruth::IsValid() {
    if (model_ && scene_ && WrapperBase::IsValid())
        return true;
    Error("Lua::GroundTruth: invalid object state!");
    return false;
}

int GroundTruth::Clear(lua_State*) {
    if (IsValid())
        scene_->Clear();
    return 0;
}

int GroundTruth::AddRebar(lua_State* L) {
    if (!IsValid())
        return 0;
    // Checked before the fields are read, because lua_getfield on nil would raise a less telling
    // error.
    if (!lua_istable(L, 1) || !lua_istable(L, 2))
        return luaL_error(L, "Lua::GroundTruth::AddRebar: position arguments must be tables!");
    const ::GroundTruth::Point p1 = PointArgument(L, 1);
    const ::GroundTruth::Point p2 = PointArgument(L, 2);
    const auto diameter = static_cast<float>(CheckNumber(L, 3, className)) * kMillimetresPerMetre;
    // A missing fourth argument counts as false.
    scene_->AddRebar(p1, p2, diameter, lua_toboolean(L, 4) != 0);
    return 0;
}

int GroundTruth::New(lua_State*) { return 0; }

} // namespace Lua
