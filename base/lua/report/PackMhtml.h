#pragma once

#include <string>

namespace Report {

// Packs every regular file below the folder (hidden ones included) into a web
// archive at target; the page with the extension "html" (as written) is the
// main content. Links are neither followed nor packed; a file that cannot be
// read becomes an empty part and an error record. The archive is written
// beside the target and renamed over it only when complete: false, and the
// old target untouched, when it cannot be written or the folder cannot be
// listed.
bool PackMhtml(const std::string& folder, const std::string& target);

} // namespace Report
