#pragma once

#include "tests/base/model/ModelTestSupport.h"

#include "base/scan/Scan.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ModelTest {

// A small image scan and a quick scan written by our generator once per test
// program, read into documents that a test may change before the model
// applies them.
class SettingsScans {
public:
    static const SettingsScans& Get() {
        static const SettingsScans scans;
        return scans;
    }

    // A fresh document of the file, read as the model reads it.
    static std::shared_ptr<HDF::Scan> Read(const std::string& path) {
        auto scan = std::make_shared<HDF::Scan>();
        scan->Open(path, true, false);
        scan->UpdateMeasuringSubType();
        return scan;
    }

    KdTest::TempFolder folder{"model-scans"};
    std::string image;
    std::string quick;

private:
    SettingsScans() {
        image = Generate("image.zscan", "--kind 4x4 --samples 64 --ascans 40");
        quick = Generate("quick.zscan", "--kind quick --samples 64 --ascans 40");
    }

    std::string Generate(const std::string& name, const std::string& options) const {
        const std::string path = folder.Path(name).string();
        const std::string command = std::string(KD_PYTHON) + " '" +
                                    KdTest::SourcePath("tools/make_zscan.py") + "' scan '" + path + "' " +
                                    options + " >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
};

// A model that counts its renders and keeps every change it announced; the
// settings writes are real.
class RecordingModel : public Model {
public:
    RecordingModel() { SetRenderingEnabled(false, false); }
    void Render() override { ++renders; }
    void NotifyViewsChanged(int changeType) override {
        changes.push_back(changeType);
        Model::NotifyViewsChanged(changeType);
    }
    int Count(int changeType) const {
        return static_cast<int>(std::count(changes.begin(), changes.end(), changeType));
    }
    void SetOverlayDepthShift(double mm) { overlayDepthShift_ = mm; }
    double GetDepthOffsetConstant() const { return processing_.GetDepthOffsetConstant(); }

    int renders = 0;
    std::vector<int> changes;
};

} // namespace ModelTest
