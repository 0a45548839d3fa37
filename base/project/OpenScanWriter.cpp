#include "base/project/OpenScanWriter.h"

namespace {
// The windows write from the GUI thread only.
OpenScanWriter* current = nullptr;
} // namespace

OpenScanWriter* OpenScanWriter::Current() { return current; }

OpenScanWriter::InPlace::InPlace(OpenScanWriter& writer) : previous_(current) { current = &writer; }

OpenScanWriter::InPlace::~InPlace() { current = previous_; }
