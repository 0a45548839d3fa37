#include "base/scan/FileExceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(FileExceptions, HandlersReceiveOnlyTheirKind) {
    struct Case {
        const char* behaviour;
        void (*thrower)();
        bool hdf, scanner, base;
    } cases[] = {
        {"hdf version", [] { throw InvalidHdfFileVersionException("9.9", "bad version"); }, true, false,
         true},
        {"hdf file", [] { throw InvalidHdfFileException("bad"); }, true, false, true},
        {"scanner version", [] { throw InvalidScannerFileVersionException("0.0", "bad"); }, false, true,
         true},
        {"scanner file", [] { throw InvalidScannerFileException("bad"); }, false, true, true},
        {"inconsistent", [] { throw InconsistentDataException("bad"); }, false, false, true},
        {"foreign error", [] { throw std::runtime_error("bad"); }, false, false, false},
    };
    for (const auto& c : cases) {
        bool hdf = false, scanner = false, base = false;
        try {
            c.thrower();
        } catch (const InvalidHdfFileException&) {
            hdf = base = true;
        } catch (const InvalidScannerFileException&) {
            scanner = base = true;
        } catch (const Exception&) {
            base = true;
        } catch (const std::exception&) {
        }
        EXPECT_EQ(hdf, c.hdf) << c.behaviour;
        EXPECT_EQ(scanner, c.scanner) << c.behaviour;
        EXPECT_EQ(base, c.base) << c.behaviour;
    }
}

TEST(FileExceptions, VersionExceptionCopyKeepsVersionText) {
    const InvalidScannerFileVersionException original("0.3.0.0", "Unsupported version 0.3.0.0");
    const InvalidScannerFileVersionException copy(original);
    EXPECT_EQ(copy.GetVersion(), "0.3.0.0");
    EXPECT_STREQ(copy.what(), "Unsupported version 0.3.0.0");
    const InvalidHdfFileVersionException hdf("3.0.0.0", "msg");
    EXPECT_EQ(InvalidHdfFileVersionException(hdf).GetVersion(), "3.0.0.0");
}
