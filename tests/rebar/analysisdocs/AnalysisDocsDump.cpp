// Writes the scans the Python check reads: an MR50 image scan with three
// known bars after a full analysis and a successful calibration
// ("calibrated.vkf"), and the same scan after a calibration that failed
// ("failed.vkf").
#include "rebar/vkf/RZWriterVKF.h"
#include "tests/rebar/analysisdocs/AnalysisDocsFixture.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: analysisdocs_dump FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    using namespace AnalysisDocsTest;
    MR50Image scan({{120.0, 6, 5}, {300.0, 6, 5}, {480.0, 6, 5}});
    static const char serial[] = "MR5012345";
    std::memcpy(scan.adapter->GetRawData() + Image::kKnowledgeBase + KB::kSerialNumber, serial,
                sizeof serial);
    scan.kernel.ConnectModules();
    scan.model->SetCursor(300, 200);
    scan.model->SetCalibratedDiameterCode(6);
    scan.model->SetCalibratedCover(30);
    scan.calibration->Start();
    if (scan.calibration->GetResult() != 0) {
        std::fprintf(stderr, "calibration failed: %d\n", scan.calibration->GetResult());
        return 1;
    }
    scan.model->SetFullAnalysis(true);
    scan.analysis->Start();
    if (!MIREL::RZWriterVKF().Write(folder + "/calibrated.vkf", scan.kernel.GetDataHolder())) {
        return 1;
    }
    scan.model->SetCalibratedDiameterCode(10);
    scan.calibration->Start();
    if (scan.calibration->GetResult() != 2) {
        std::fprintf(stderr, "the reference 10 gave %d\n", scan.calibration->GetResult());
        return 1;
    }
    return MIREL::RZWriterVKF().Write(folder + "/failed.vkf", scan.kernel.GetDataHolder()) ? 0 : 1;
}
