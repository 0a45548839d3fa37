#pragma once

#include "common/Log.h"
#include "common/LogWriter.h"

#include <iostream>
#include <sstream>
#include <streambuf>
#include <vector>

namespace KdTest {

// A log writer that keeps every record it is handed.
class RecordingWriter : public Log::Writer {
public:
    RecordingWriter() { Log::RegisterLevels(); }
    void Clear() override { records.clear(); }
    bool IsReady() const override { return true; }
    std::vector<Log::Msg> records;

protected:
    void Write(const Log::Msg& msg) override { records.push_back(msg); }
};

// Keeps what is written to std::cerr while it exists.
class CerrCapture {
public:
    CerrCapture() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(previous_); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

} // namespace KdTest
