#pragma once

#include <string_view>

namespace HDF {

class Scan;

// The readers of the scan file kinds, each known by the text its files begin
// with. The .zscan (base/zscan) and .zm (base/zemf) libraries add theirs when
// they are linked; Scan::Open picks the reader from here, so the document
// does not depend on its file formats.
using ScanReader = void (*)(Scan& scan, bool limitAScans, bool headerOnly);

// A second reader for the same leading text replaces the first.
void AddScanReader(std::string_view leadingText, ScanReader reader);

// The reader whose leading text the file's text starts with; nullptr when
// none does.
ScanReader FindScanReader(std::string_view fileText);

} // namespace HDF
