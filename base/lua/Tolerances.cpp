/*
 * Lets Lua scripts load tolerance functions from a string or a file and evaluate them at a point.
 * Parsing and evaluation share the one object behind GroundTruth::GetTolerances(), so text parsed
 * through one wrapper can affect what another reads. These methods ask IsValid first and return no
 * values when there is no connector.
 */
#include "base/lua/Tolerances.h"

#include "base/groundtruth/Tolerances.h"
#include "base/lua/GuiConnector.h"
#include "base/lua/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Lua {
namespace {

std::string LowerArgument(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    std::string lower(text, length);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

const Method<Tolerances> Tolerances::methods[] = {
    {"ParseFromString", &Tolerances::ParseFromString},
    {"ParseFromFile", &Tolerances::ParseFromFile},
    {"GetTolerance", &Tolerances::GetTolerance},
    {"new", &Tolerances::New},
    {nullptr, nullptr},
};

// A null state leaves the wrapper without a connector, so IsValid fails until SetConnector
// supplies one.
Tolerances::Tolerances(lua_State* L) : WrapperBase(L ? GlobalGuiConnector.load() : nullptr) {}

int Tolerances::ParseFromString(lua_State* L) {
    if (!IsValid())
        return 0;
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    // Built from pointer and length, so a zero byte inside the Lua string does not cut the text
    // short.
    GroundTruth::GetTolerances().ParseFromString(std::string(text, length));
    return 0;
}

int Tolerances::ParseFromFile(lua_State* L) {
    if (!IsValid())
        return 0;
    const char* path = luaL_checkstring(L, 1);
    // As for a file that does not open: nothing changes.
    if (RefusedReadPath(path) == FileRefusal::None)
        GroundTruth::GetTolerances().ParseFromFile(path);
    return 0;
}

int Tolerances::GetTolerance(lua_State* L) {
    if (!IsValid())
        return 0;
    // Both words are lowered before comparing, so "QSR" and "Z" select scan type 1 and axis 3.
    // Another word raises a Lua error that shows it in lower case.
    const std::string type = LowerArgument(L, 1);
    const std::string direction = LowerArgument(L, 2);
    // Rounds to single precision before widening again: 0.1 is evaluated as about 0.100000001.
    const double x = static_cast<float>(luaL_checknumber(L, 3));
    const double z = static_cast<float>(luaL_checknumber(L, 4));
    int scanType = 0;
    if (type == "qsr" || type == "quickscan")
        scanType = 1;
    else if (type == "is" || type == "imagescan")
        scanType = 2;
    else
        return luaL_error(L, "Lua::Tolerances::GetTolerance: invalid scan type! (%s)", type.c_str());
    int axis = 0;
    if (direction == "x")
        axis = 1;
    else if (direction == "z")
        axis = 3;
    else
        return luaL_error(L, "Lua::Tolerances::GetTolerance: invalid direction! (%s)", direction.c_str());
    lua_pushnumber(L, GroundTruth::GetTolerances().GetTolerance(scanType, axis, x, z));
    return 1;
}

int Tolerances::New(lua_State*) { return 0; }

} // namespace Lua
