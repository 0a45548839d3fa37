#pragma once

#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/analysisdocs/RZDABlockScan.h"
#include "rebar/analysisdocs/RZDAImageScan.h"
#include "rebar/analysisdocs/RZDCImageScan.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/models/RZModBlockScan.h"
#include "rebar/models/RZModImageScan.h"
#include "rebar/processing/RZDPBlockScan.h"
#include "rebar/processing/RZDPImageScan.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "tests/rebar/analysis/AnalysisTestSupport.h"
#include "tests/rebar/processing/ProcessingFixture.h"

#include <cstring>
#include <memory>
#include <vector>

// Image and block scans whose tracks hold synthetic bars: each bar's
// response has the amplitude and width the built-in knowledge base gives
// its channel, diameter and cover, so the analysis should find it again.
namespace AnalysisDocsTest {

namespace Image = VKF::ImageScanLayout;
namespace KB = VKF::KnowledgeMR50;
using VKF::RecordFields::Load;
using VKF::RecordFields::Store;

// A bar across the scan: millimetres along every track, knowledge-base
// diameter column and depth row.
struct Bar {
    double position;
    std::size_t diameter;
    std::size_t depth;
};

inline double Cell(std::size_t table, std::size_t channel, std::size_t diameter, std::size_t depth) {
    return Load<float>(MIREL::BuiltInKnowledgeBase::Default(),
                       KB::CellOffset(table, channel, diameter, depth));
}
inline double Depth(std::size_t depth) {
    return Load<float>(MIREL::BuiltInKnowledgeBase::Default(), KB::kDepths + 4 * depth);
}

// The samples of one track of an MR50 raw record (1.5 mm a sample) whose
// knowledge-base channel is `channel`.
inline std::vector<std::uint16_t> TrackSamples(std::size_t channel, const std::vector<Bar>& bars) {
    std::vector<AnalysisTest::Bar> line;
    for (const Bar& bar : bars) {
        line.push_back({bar.position / 1.5, Cell(KB::kTableA, channel, bar.diameter, bar.depth),
                        Cell(KB::kTableB, channel, bar.diameter, bar.depth)});
    }
    return AnalysisTest::MakeLine(400, line);
}

// Fills every line of an MR50 raw record with the same bars; lines are
// recorded forwards, so stored channel c is knowledge-base channel 6 - c.
inline void FillMR50(std::uint8_t* raw, const std::vector<Bar>& bars) {
    std::memcpy(raw + Image::kKnowledgeBase, MIREL::BuiltInKnowledgeBase::Default(), KB::kSize);
    Store<float>(raw, Image::kSignalScale, 1.5f);
    for (std::size_t line = 0; line < 8; ++line) {
        Store<std::uint16_t>(raw, Image::kLineLengths + 2 * line, 400);
        for (std::size_t c = 0; c < 7; ++c) {
            const std::vector<std::uint16_t> samples = TrackSamples(6 - c, bars);
            std::memcpy(raw + Image::SampleOffset(line, c, 0), samples.data(), 800);
        }
    }
}

// An analysis document that keeps what it tells the progress listeners.
template <typename Base> class Recording : public Base {
public:
    using Base::Base;
    std::vector<int> notified;

protected:
    void NotifyProgressListeners(int percent) override { notified.push_back(percent); }
};

template <typename Builder, typename Adapter, typename Processing, typename Model, typename Analysis,
          typename Calibration>
struct Scan : ProcessingTest::Document<Builder, Adapter, Processing, Model> {
    Scan() {
        auto a = std::make_unique<Recording<Analysis>>(&this->kernel);
        analysis = a.get();
        this->kernel.SetAnalysisDocument(std::move(a), true);
        auto c = std::make_unique<Calibration>(&this->kernel);
        calibration = c.get();
        this->kernel.SetCalibrationDocument(std::move(c), true);
        model = dynamic_cast<Model*>(this->kernel.GetActiveModel());
        this->kernel.ConnectModules();
    }
    Recording<Analysis>* analysis = nullptr;
    Calibration* calibration = nullptr;
    Model* model = nullptr;
};

struct MR50Image : Scan<MIREL::RZDirBuilderImagescan, MIREL::RZXAImageScan, MIREL::RZDPImageScan,
                        MIREL::RZModImageScan, MIREL::RZDAImageScan, MIREL::RZDCImageScan> {
    explicit MR50Image(const std::vector<Bar>& bars = {}) {
        FillMR50(adapter->GetRawData(), bars);
        kernel.ConnectModules();
    }
};

struct MR50Block : Scan<MIREL::RZDirBuilderBlockScan, MIREL::RZXABlockScan, MIREL::RZDPBlockScan,
                        MIREL::RZModBlockScan, MIREL::RZDABlockScan, MIREL::RZDCBlockScan> {
    // Nine image scans with the same bars.
    explicit MR50Block(const std::vector<Bar>& bars = {}) {
        for (std::uint8_t n = 0; n < 9; ++n) {
            VKF::VKF_DirChain chain = VKF::MakeDirChain();
            MIREL::RZDirBuilderImagescan(chain.get(), kernel.GetLibrary()).Build();
            Root()->SetSubFile(11 + n, std::move(chain));
            adapter->SelectSubScan(n);
            adapter->SetSubScanMode(true);
            FillMR50(adapter->GetRawData(), bars);
        }
        adapter->SetSubScanMode(false);
        kernel.ConnectModules();
    }
};

} // namespace AnalysisDocsTest
