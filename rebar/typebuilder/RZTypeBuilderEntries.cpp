#include "rebar/typebuilder/RZTypeBuilderEntries.h"

#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/adapters/RZXAPreview.h"
#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/analysisdocs/RZDABlockScan.h"
#include "rebar/analysisdocs/RZDAImageScan.h"
#include "rebar/analysisdocs/RZDAQuickScan.h"
#include "rebar/analysisdocs/RZDCImageScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/display/RZDDWinImageScanGeneric.h"
#include "rebar/display/RZDDWinPreview.h"
#include "rebar/display/RZDDWinQuickScanGeneric.h"
#include "rebar/models/RZModBlockScan.h"
#include "rebar/models/RZModImageScan.h"
#include "rebar/models/RZModQuickScan.h"
#include "rebar/processing/RZDPBlockScan.h"
#include "rebar/processing/RZDPImageScan.h"
#include "rebar/processing/RZDPImageScanClassic.h"
#include "rebar/processing/RZDPPreview.h"
#include "rebar/processing/RZDPQuickScan.h"
#include "rebar/processing/RZDPQuickScanClassic.h"

namespace MIREL {

namespace {

// A kind without a calibration document.
struct NoCalibration {};

// The modules of one build, owned here until they are installed.
struct ModuleSet {
    std::unique_ptr<ARZVKFAdapter> adapter;
    std::unique_ptr<ARZDocumentProcessing> processing;
    std::unique_ptr<ARZDocumentDisplay> display;
    std::unique_ptr<ARZDocumentAnalyse> analysis;
    std::unique_ptr<ARZDocumentCalibration> calibration;
    std::unique_ptr<ARZModel> model;
};

template <typename Calibration> std::unique_ptr<ARZDocumentCalibration> CreateCalibration(AKernel* kernel) {
    if constexpr (std::is_same_v<Calibration, NoCalibration>) {
        return nullptr;
    } else {
        return std::make_unique<Calibration>(kernel);
    }
}

// The one build of every entry. The old per-document modules go first; a
// failed creation leaves the kernel with none, never with half a set.
template <typename Model, typename Adapter, typename Processing, typename Display, typename Analysis,
          typename Calibration, typename PreviewAdapter, typename PreviewProcessing, typename PreviewDisplay>
bool BuildSet(AKernel* owner, bool preview) {
    auto* kernel = dynamic_cast<RZKernel*>(owner);
    if (!kernel) {
        return false;
    }
    kernel->DeleteDocumentModules();
    ModuleSet set;
    try {
        if (preview) {
            set.adapter = std::make_unique<PreviewAdapter>(kernel);
            set.processing = std::make_unique<PreviewProcessing>(kernel);
            set.display = std::make_unique<PreviewDisplay>(kernel);
        } else {
            set.adapter = std::make_unique<Adapter>(kernel);
            set.processing = std::make_unique<Processing>(kernel);
            set.display = std::make_unique<Display>(kernel);
            set.analysis = std::make_unique<Analysis>(kernel);
            set.calibration = CreateCalibration<Calibration>(kernel);
        }
        set.model = std::make_unique<Model>(kernel);
    } catch (...) {
        set = ModuleSet{};
    }
    constexpr bool kHasCalibration = !std::is_same_v<Calibration, NoCalibration>;
    const bool complete = set.adapter && set.processing && set.display &&
                          (preview || (set.analysis && (set.calibration || !kHasCalibration)));
    if (complete) {
        kernel->SetAdapter(std::move(set.adapter), true);
        kernel->SetProcessingDocument(std::move(set.processing), true);
        kernel->SetDisplayDocument(std::move(set.display), true);
        if (!preview) {
            kernel->SetAnalysisDocument(std::move(set.analysis), true);
            kernel->SetCalibrationDocument(std::move(set.calibration), true);
        }
    }
    if (set.model) {
        kernel->SetModel(std::move(set.model), true);
    }
    return !kernel->IsModuleSetIncomplete();
}

template <typename Model, typename Adapter, typename Processing, typename Analysis, typename Calibration>
bool BuildImageKind(AKernel* kernel, bool preview) {
    return BuildSet<Model, Adapter, Processing, RZDDWinImageScanGeneric, Analysis, Calibration,
                    RZXAImageScanPreview, RZDPImageScanPreview, RZDDWinImageScanPreview>(kernel, preview);
}

template <typename Model, typename Adapter, typename Processing, typename Analysis>
bool BuildQuickKind(AKernel* kernel, bool preview) {
    return BuildSet<Model, Adapter, Processing, RZDDWinQuickScanGeneric, Analysis, NoCalibration,
                    RZXAQuickScanPreview, RZDPQuickScanPreview, RZDDWinQuickScanPreview>(kernel, preview);
}

} // namespace

bool RZTBWinImageScanClassic::Build(bool preview) {
    return BuildImageKind<RZModImageScanClassic, RZXAImageScanClassic, RZDPImageScanClassic,
                          RZDAImageScanClassic, RZDCImageScanClassic>(GetKernel(), preview);
}

bool RZTBWinQuickScanClassic::Build(bool preview) {
    return BuildQuickKind<RZModQuickScanClassic, RZXAQuickScanClassic, RZDPQuickScanClassic,
                          RZDAQuickScanClassic>(GetKernel(), preview);
}

bool RZTBWinImageScan::Build(bool preview) {
    return BuildImageKind<RZModImageScan, RZXAImageScan, RZDPImageScan, RZDAImageScan, RZDCImageScan>(
        GetKernel(), preview);
}

bool RZTBWinQuickScan::Build(bool preview) {
    return BuildQuickKind<RZModQuickScan, RZXAQuickScan, RZDPQuickScan, RZDAQuickScan>(GetKernel(), preview);
}

bool RZTBWinBlockScan::Build(bool preview) {
    return BuildImageKind<RZModBlockScan, RZXABlockScan, RZDPBlockScan, RZDABlockScan, RZDCBlockScan>(
        GetKernel(), preview);
}

bool RZTBWinBlockScanTest::Build(bool preview) {
    return BuildImageKind<RZModBlockScanTest, RZXABlockScanTest, RZDPBlockScanTest, RZDABlockScanTest,
                          RZDCBlockScanTest>(GetKernel(), preview);
}

} // namespace MIREL
