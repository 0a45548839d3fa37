/*
 * Collects what Print writes into a string through a temporary stream.
 */
#include "base/lua/report/Printable.h"

#include <sstream>

namespace MIME {

std::string Printable::ToString() {
    std::ostringstream text;
    Print(text);
    return text.str();
}

} // namespace MIME
