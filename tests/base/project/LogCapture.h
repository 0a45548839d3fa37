#pragma once

#include <wx/log.h>

#include <memory>

// Collects what is written to wx's log while it exists.
class LogCapture {
public:
    LogCapture() : previous_(wxLog::SetActiveTarget(buffer_)) {}
    ~LogCapture() { delete wxLog::SetActiveTarget(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    wxString Text() const { return buffer_->GetBuffer(); }

private:
    wxLogBuffer* buffer_ = new wxLogBuffer;
    wxLog* previous_;
};
