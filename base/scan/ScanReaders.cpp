#include "base/scan/ScanReaders.h"

#include <map>
#include <mutex>
#include <string>

namespace HDF {

namespace {
struct ReaderTable {
    std::mutex mutex;
    std::map<std::string, ScanReader, std::less<>> readers;
};

// Filled while static objects are made, possibly before this file's own.
ReaderTable& Table() {
    static ReaderTable table;
    return table;
}
} // namespace

void AddScanReader(std::string_view leadingText, ScanReader reader) {
    ReaderTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.readers.insert_or_assign(std::string(leadingText), reader);
}

ScanReader FindScanReader(std::string_view fileText) {
    ReaderTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [leadingText, reader] : table.readers) {
        if (fileText.starts_with(leadingText))
            return reader;
    }
    return nullptr;
}

} // namespace HDF
