#pragma once

#include "common/Exception.h"

#include <string>

namespace HDF {

// Failures of the scan-file and raw-file readers and of the sweep consistency
// checks. Callers catch the version exceptions before their bases.

class InvalidHdfFileException : public Exception {
public:
    using Exception::Exception;
};

class InvalidHdfFileVersionException : public InvalidHdfFileException {
public:
    InvalidHdfFileVersionException(std::string version, std::string message)
        : InvalidHdfFileException(std::move(message)), version_(std::move(version)) {}
    const std::string& GetVersion() const { return version_; }

private:
    std::string version_;
};

class InvalidScannerFileException : public Exception {
public:
    using Exception::Exception;
};

class InvalidScannerFileVersionException : public InvalidScannerFileException {
public:
    InvalidScannerFileVersionException(std::string version, std::string message)
        : InvalidScannerFileException(std::move(message)), version_(std::move(version)) {}
    const std::string& GetVersion() const { return version_; }

private:
    std::string version_;
};

class InconsistentDataException : public Exception {
public:
    using Exception::Exception;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::InconsistentDataException;
using HDF::InvalidHdfFileException;
using HDF::InvalidHdfFileVersionException;
using HDF::InvalidScannerFileException;
using HDF::InvalidScannerFileVersionException;
