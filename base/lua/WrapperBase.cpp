/*
 * Prints a wrapper's errors through its connector, or drops them without one.
 */
#include "base/lua/WrapperBase.h"

#include "base/lua/GuiConnector.h"

namespace Lua {

void WrapperBase::Error(const wxString& text) {
    if (connector_)
        connector_->Print(text + "\n");
}

} // namespace Lua
