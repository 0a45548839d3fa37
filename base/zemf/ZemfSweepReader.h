#pragma once

#include "base/scan/Sweep.h"
#include "base/zemf/ZemfAScanHeader.h"
#include "base/zemf/ZemfInput.h"
#include "base/zemf/ZemfRecordFormat.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace HDF {

class Scan;
class SweepList;

constexpr std::size_t NoRecordCap = std::numeric_limits<std::size_t>::max();

// Reads count records from the input's position into a new sweep: the radar
// and control runs, temperatures, EM records (FPGA 3.0.0 and later), the
// direction, the data state and the diagnostics. Reading stops at the first
// record whose index breaks the sequence. fpgaVersion is the metadata's
// "FPGA_SW" text; an unregistered one throws InvalidScannerFileException.
Sweep ReadZemfRecords(const ZemfRecordFormat& format, ZemfInput& input, std::size_t count,
                      const std::string& fpgaVersion, int axis, std::size_t index);

// Reads the sweep whose records occupy length bytes at the file offset and
// appends it to the list, recording its state and diagnostics in the scan's
// metadata. A sweep without data becomes a placeholder when allowEmpty, else
// it throws. At most cap records are read.
void ReadZemfSweep(Scan& scan, const ZemfRecordFormat& format, ZemfInput& input, std::int64_t offset,
                   std::int64_t length, SweepList& list, bool allowEmpty, std::size_t cap, int axis,
                   std::size_t index);

} // namespace HDF
