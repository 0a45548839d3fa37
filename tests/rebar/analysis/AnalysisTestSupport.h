#pragma once

#include "rebar/kernel/IKernelUserInterface.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace AnalysisTest {

// Keeps every message of the analysis as "class: text".
class RecordingUserInterface : public MIREL::IKernelUserInterface {
public:
    void ReportError(const char* sender, const char* text) override {
        messages.push_back(std::string(sender) + ": " + text);
    }
    void ReportMessage(const char* sender, const char* text) override { ReportError(sender, text); }
    void DocumentChanged() override {}
    bool AskSaveModified() override { return false; }
    std::vector<std::string> messages;
};

struct Bar {
    double position, amplitude, width; // samples, signal units, samples
};

// A line of the signal model: a level plus, per bar, a u b^12 / (b^2 + u^2)^6.
inline std::vector<std::uint16_t> MakeLine(std::size_t n, const std::vector<Bar>& bars,
                                           double level = 20000.0) {
    std::vector<std::uint16_t> line(n);
    for (std::size_t i = 0; i < n; ++i) {
        double y = level;
        for (const Bar& bar : bars) {
            const double u = static_cast<double>(i) - bar.position, b = bar.width;
            y += bar.amplitude * u * std::pow(b, 12) / std::pow(b * b + u * u, 6);
        }
        line[i] = static_cast<std::uint16_t>(std::lround(y));
    }
    return line;
}

} // namespace AnalysisTest
