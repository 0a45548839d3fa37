#pragma once

#include <functional>
#include <string>

namespace Lua {

// Has write fill a new temporary file beside target and moves it over target
// only when write reports success, so a failed write leaves an existing file
// as it was. false when anything failed; the temporary file is gone then.
// A target that is a device, a pipe, a socket or a kernel file is refused.
bool WriteThroughTemporary(const std::string& target,
                           const std::function<bool(const std::string& temporary)>& write);

} // namespace Lua
