// Adds one snapshot of a scan's own settings, for the tests of writers that
// race on one file, and prints what the writer logged on standard error:
//     snapshot_writer SCAN NAME
// Exit status 0 when the snapshot was added, 1 when it was refused.
#include "base/scan/Scan.h"
#include "common/LogMsg.h"
#include "tests/support/Capture.h"

#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: snapshot_writer SCAN NAME\n";
        return 2;
    }
    const auto log = std::make_shared<KdTest::RecordingWriter>();
    Log::SetWriter(log, false);
    int status = 1;
    try {
        HDF::Scan scan;
        scan.Open(argv[1], false, false);
        status = scan.AddSnapshot(argv[2], scan.userSettings) < 0 ? 1 : 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
    }
    for (const Log::Msg& msg : log->records)
        Log::FormatLine(std::cerr, msg);
    return status;
}
