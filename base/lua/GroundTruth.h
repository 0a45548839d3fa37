#pragma once

#include "base/lua/ScriptClass.h"

class ModelBase;

namespace GroundTruth {
class Scene;
}

namespace Lua {

// Script class "GroundTruth": lays the true positions of rebars, with their
// tolerance boxes, into the model's ground-truth scene. They show from the
// model's next scene setup.
class GroundTruth : public WrapperBase {
public:
    static constexpr char className[] = "GroundTruth";
    static const Method<GroundTruth> methods[];

    explicit GroundTruth(lua_State* L = nullptr);

    // Also takes the connector's model and its scene.
    void SetConnector(GuiConnector* connector) override;
    bool IsValid() override;

    int Clear(lua_State* L);
    // Two tables {x =, y =, z =} in metres, the diameter in metres and
    // whether the tolerance boxes are laid too.
    int AddRebar(lua_State* L);
    int New(lua_State* L);

private:
    ModelBase* model_ = nullptr;
    ::GroundTruth::Scene* scene_ = nullptr;
};

} // namespace Lua
