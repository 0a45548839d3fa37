#pragma once

#include <wx/string.h>

namespace Lua {

class GuiConnector;

// Base of every native class that scripts see. Script methods call IsValid
// first and return no values when it fails; the failure has then been
// reported through Error, and the script goes on.
class WrapperBase {
public:
    explicit WrapperBase(GuiConnector* connector = nullptr) : connector_(connector) {}
    WrapperBase(const WrapperBase&) = delete;
    WrapperBase& operator=(const WrapperBase&) = delete;
    virtual ~WrapperBase() = default;

    virtual void SetConnector(GuiConnector* connector) { connector_ = connector; }
    virtual bool IsValid() { return connector_ != nullptr; }
    // The text and a line break to the connector's Print; nothing without one.
    virtual void Error(const wxString& text);

protected:
    GuiConnector* GetConnector() const { return connector_; }

private:
    GuiConnector* connector_;
};

} // namespace Lua
