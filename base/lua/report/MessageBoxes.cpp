/*
 * Sends each error text to standard error, flushing after every line.
 */
#include "base/lua/report/MessageBoxes.h"

#include <iostream>

namespace Report {

void StderrMessageBoxes::ShowError(const std::string& text) { std::cerr << text << std::endl; }

} // namespace Report
