#pragma once

#include <string>

namespace HDF {
class Scan;
}

// The scan information page's text: what the scan file says about itself
// (name, format version, recording time, checksums, source device and, for
// newer files, an account of every sweep) as UTF-8 HTML. Every text taken
// from the file is escaped. Throws when a metadata value has an unexpected
// JSON type (a number where a text belongs, a negative count) or a sweep is
// missing.
std::string ScanInfoHtml(const HDF::Scan& scan);
