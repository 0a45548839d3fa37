#pragma once

#include "src/Imaging/AlgoBase.h"
#include "src/Imaging/Logger.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <random>
#include <string>
#include <vector>

// Collects what the library writes to VTK's output window.
class CapturingOutputWindow : public vtkOutputWindow {
public:
    static CapturingOutputWindow* New();
    vtkTypeMacro(CapturingOutputWindow, vtkOutputWindow);
    void DisplayText(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};
inline vtkStandardNewMacro(CapturingOutputWindow);

// Gives each test empty configuration texts, an empty error list and a
// capturing output window, and puts the previous state back afterwards.
class TpxStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedConfig_ = TPX::AlgoBase::jsonConfig;
        savedCalibration_ = TPX::AlgoBase::jsonCalibration;
        TPX::AlgoBase::jsonConfig.clear();
        TPX::AlgoBase::jsonCalibration.clear();
        TPX::Logger::GetInstance().ClearErrorList();
        previousWindow_ = vtkOutputWindow::GetInstance();
        vtkOutputWindow::SetInstance(output);
    }
    void TearDown() override {
        vtkOutputWindow::SetInstance(previousWindow_);
        TPX::Logger::GetInstance().ClearErrorList();
        TPX::AlgoBase::jsonConfig = savedConfig_;
        TPX::AlgoBase::jsonCalibration = savedCalibration_;
    }

    // The error list as one vector, for comparisons.
    static std::vector<std::string> Errors() {
        const auto& list = TPX::Logger::GetInstance().GetErrorList();
        return {list.begin(), list.end()};
    }

    vtkNew<CapturingOutputWindow> output;

private:
    std::string savedConfig_;
    std::string savedCalibration_;
    vtkSmartPointer<vtkOutputWindow> previousWindow_;
};

// A float volume in the algorithms' layout.
struct Volume {
    Volume(int samples, int traces, int bscans, float fill = 0.0f)
        : props(samples, traces, bscans), data(static_cast<std::size_t>(props.NumValues()), fill) {}
    float& At(int s, int t, int b) {
        return data[static_cast<std::size_t>(s + props.numSamples * (t + props.numTraces * b))];
    }
    float At(int s, int t, int b) const { return const_cast<Volume*>(this)->At(s, t, b); }

    TPX::ImageProps props;
    std::vector<float> data;
};

// Runs an algorithm as the main program's filters do: output sized by the
// algorithm, distinct buffers.
inline Volume RunAlgo(const TPX::AlgoBase& algo, const Volume& in) {
    const TPX::ImageProps outProps = algo.GetAdjustedImageDimensions(in.props);
    Volume out(outProps.numSamples, outProps.numTraces, outProps.numBscans, -999.0f);
    algo.Execute(in.data.data(), in.props, out.data.data(), out.props);
    return out;
}

// A volume as the chain's later stages see one, of unit amplitude: a direct
// wave that moves a little from B-scan to B-scan, diffraction hyperbolas
// every 96 traces and noise.
inline Volume RadarLikeVolume(int samples, int traces, int bscans) {
    Volume volume(samples, traces, bscans);
    std::mt19937 random(29);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    for (int b = 0; b < bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < samples; ++s) {
                const float d = static_cast<float>(s - 30 - b % 5);
                const float apex = static_cast<float>(t % 96 - 48);
                const float r = static_cast<float>(s) - std::sqrt(200.0f * 200.0f + 25.0f * apex * apex);
                volume.At(s, t, b) = -std::exp(-0.3f * d * d) +
                                     0.1f * std::sin(0.4f * r) * std::exp(-0.02f * r * r) + noise(random);
            }
    return volume;
}

// The largest difference between two volumes of the same size.
inline float LargestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float largest = 0.0f;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

// A numeric facet with a decimal comma and points between groups of three
// digits, as a German desktop locale has.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Makes the C++ global locale one with a decimal comma for the scope.
class CommaGlobalLocale {
public:
    CommaGlobalLocale()
        : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {}
    ~CommaGlobalLocale() { std::locale::global(previous_); }

private:
    std::locale previous_;
};
