#pragma once

#include "base/vis/VtkOut.h"
#include "common/Log.h"
#include "common/LogWriter.h"
#include "tests/support/Capture.h"

#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using KdTest::RecordingWriter;

// The program's output window, with the plain display text (the processing
// library's progress lines) kept for the test instead of printed.
class CapturingVtkOut : public VtkOut {
public:
    static CapturingVtkOut* New();
    vtkTypeMacro(CapturingVtkOut, VtkOut);
    void DisplayText(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};
inline vtkStandardNewMacro(CapturingVtkOut);

// Routes VTK's output window and the log into the test for its duration.
class VisTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::RegisterLevels();
        previousWindow_ = vtkOutputWindow::GetInstance();
        vtkOutputWindow::SetInstance(output);
        previousWriter_ = Log::SetWriter(writer, false);
    }
    void TearDown() override {
        if (previousWriter_)
            Log::SetWriter(previousWriter_, false);
        else
            Log::ResetWriter();
        vtkOutputWindow::SetInstance(previousWindow_);
    }

    // How often the stage of that name started since the last Forget.
    int Starts(const std::string& name) const {
        const std::string marker = "starting " + name + "...";
        return static_cast<int>(
            std::count_if(output->lines.begin(), output->lines.end(),
                          [&](const std::string& l) { return l.find(marker) != std::string::npos; }));
    }
    void Forget() {
        output->lines.clear();
        writer->records.clear();
    }
    std::vector<std::string> ErrorRecords() const {
        std::vector<std::string> texts;
        for (const auto& r : writer->records)
            if (r.tag == "VtkOut" && r.level.Value() == Log::error)
                texts.push_back(r.text);
        return texts;
    }

    vtkNew<CapturingVtkOut> output;
    std::shared_ptr<RecordingWriter> writer = std::make_shared<RecordingWriter>();

private:
    vtkSmartPointer<vtkOutputWindow> previousWindow_;
    std::shared_ptr<Log::Writer> previousWriter_;
};

// A volume of (samples, traces, B-scans) voxels filled by f(s, t, b).
template <typename F>
vtkSmartPointer<vtkImageData> MakeFloatVolume(int samples, int traces, int bscans, F f) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(samples, traces, bscans);
    image->AllocateScalars(VTK_FLOAT, 1);
    auto* data = static_cast<float*>(image->GetScalarPointer());
    for (int b = 0; b < bscans; ++b)
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < samples; ++s)
                *data++ = f(s, t, b);
    return image;
}

inline double MaxAbs(vtkImageData* image) {
    double range[2];
    image->GetPointData()->GetScalars()->GetRange(range);
    return std::max(std::abs(range[0]), std::abs(range[1]));
}

// Holds the stages' threads to count for its lifetime.
class StageThreads {
public:
    explicit StageThreads(int count) : saved_(omp_get_max_threads()) { omp_set_num_threads(count); }
    ~StageThreads() { omp_set_num_threads(saved_); }
    StageThreads(const StageThreads&) = delete;
    StageThreads& operator=(const StageThreads&) = delete;

private:
    int saved_;
};
