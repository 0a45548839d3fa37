#pragma once

namespace wx {

// Throws away the keys, clicks, wheel turns and pointer moves that reached the
// program and are not handled yet; every other pending event stays queued in
// its order. For long work on the GUI thread: what the user did while it ran
// was meant for a window that could not answer, not for the one after it.
void DropPendingInput();

} // namespace wx
