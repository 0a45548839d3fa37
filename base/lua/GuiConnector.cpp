/*
 * Holds the one shared connector pointer, null until one is stored.
 */
#include "base/lua/GuiConnector.h"

namespace Lua {
std::atomic<GuiConnector*> GlobalGuiConnector{nullptr};
} // namespace Lua
