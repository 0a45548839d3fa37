/*
 * Fetches a block scan's scanner serial, from the knowledge base or, for the MT40 line, from raw
 * data.
 */
#include "rebar/models/RZModBlockScan.h"

#include "rebar/models/SerialFields.h"

namespace MIREL {

std::string RZModBlockScan::ReadScannerSerial() { return ReadMR50Serial(FindKnowledgeBase()); }

std::string RZModBlockScanTest::ReadScannerSerial() {
    return ReadMT40Serial(LookUp([](RZXABlockScanTest& adapter) { return adapter.GetRawData(); }));
}

} // namespace MIREL
