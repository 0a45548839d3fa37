#pragma once

#include "common/LogWriter.h"
#include "tests/support/Capture.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ReportTest {

// Runs a program with an argument vector (no shell); its standard output
// goes to outputPath when given. The exit status, -1 when it did not run.
int RunProgram(const std::vector<std::string>& arguments, const std::string& outputPath = "");

using KdTest::ReadFile;
void WriteFile(const std::filesystem::path& path, const std::string& data);

// Bytes from a fixed-seed generator, so that failures repeat.
std::string RandomBytes(std::size_t count, unsigned seed);

// A fresh folder below the system's temporary folder, removed with all it
// holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

using RecordingWriter = KdTest::RecordingWriter;

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<Log::Msg>& Records() const { return writer_->records; }

private:
    std::shared_ptr<RecordingWriter> writer_;
    std::shared_ptr<Log::Writer> previous_;
};

} // namespace ReportTest
