#pragma once

#include <string>

namespace Report {

// The failures that the report generator tells the user about directly, in a
// modal box with the error icon in the program. Texts arrive untranslated;
// a GUI implementation translates them before showing them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void ShowError(const std::string& text) = 0;
};

// For drivers without windows: each text goes to standard error as a line.
class StderrMessageBoxes : public MessageBoxes {
public:
    void ShowError(const std::string& text) override;
};

} // namespace Report
