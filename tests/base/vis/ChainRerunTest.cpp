// The chain keeps its stages' buffers between runs; nothing of one run may
// reach the next.

#include "VisTestSupport.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"
#include "base/vis/ReusedOutputArrays.h"

#include <vtkAlgorithmOutput.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkTrivialProducer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// A direct wave, a diffraction hyperbola and a little texture, so that every
// stage takes its real path.
vtkSmartPointer<vtkImageData> Radar(int samples, int traces, int bscans) {
    return MakeFloatVolume(samples, traces, bscans, [&](int s, int t, int b) {
        const float direct = s >= 10 && s < 14 ? -9000.0f : 0.0f;
        const float apex = static_cast<float>(t - traces / 2);
        const float r = static_cast<float>(s) - std::sqrt(40.0f * 40.0f + 4.0f * apex * apex);
        return direct + 3000.0f * std::exp(-0.2f * r * r) + static_cast<float>((s * 7 + t * 13 + b) % 50);
    });
}

// The bytes of an image's scalars, so that equal means bit-identical (NaN
// included).
std::vector<std::uint8_t> Bytes(vtkImageData* image) {
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    const auto size = static_cast<std::size_t>(scalars->GetNumberOfValues() * scalars->GetDataTypeSize());
    std::vector<std::uint8_t> bytes(size);
    std::memcpy(bytes.data(), scalars->GetVoidPointer(0), size);
    return bytes;
}

// The chain's float result and its three display outputs.
struct Outputs {
    std::vector<std::uint8_t> result, main, stage, summed;
    bool operator==(const Outputs&) const = default;
};

Outputs Read(PreProcessScan& chain) {
    chain.Update();
    auto* end = vtkImageData::SafeDownCast(
        chain.GetMainOutput().GetInputConnection()->GetProducer()->GetOutputDataObject(0));
    return {Bytes(end), Bytes(chain.GetMainOutput().GetImageOutput()),
            Bytes(chain.GetStageOutput().GetImageOutput()), Bytes(chain.GetSummedOutput().GetImageOutput())};
}

// The scalar arrays of every stage's output, the chain's and its outputs'.
std::set<vtkDataArray*> StageArrays(PreProcessScan& chain) {
    std::set<vtkDataArray*> arrays;
    for (PreProcessScan::Out* out : {&chain.GetMainOutput(), &chain.GetStageOutput(),
                                     static_cast<PreProcessScan::Out*>(&chain.GetSummedOutput())}) {
        vtkAlgorithm* stage = out->GetOutputPort()->GetProducer();
        while (stage && !vtkTrivialProducer::SafeDownCast(stage)) {
            if (auto* image = vtkImageData::SafeDownCast(stage->GetOutputDataObject(0)))
                arrays.insert(image->GetPointData()->GetScalars());
            stage = stage->GetNumberOfInputConnections(0) > 0 ? stage->GetInputConnection(0, 0)->GetProducer()
                                                              : nullptr;
        }
    }
    return arrays;
}

// The chain's first stage: the one that reads the volume handed in.
vtkAlgorithm* FirstStage(vtkAlgorithm* stage) {
    while (stage->GetNumberOfInputConnections(0) > 0) {
        vtkAlgorithm* upstream = stage->GetInputConnection(0, 0)->GetProducer();
        if (vtkTrivialProducer::SafeDownCast(upstream))
            break;
        stage = upstream;
    }
    return stage;
}

class ChainRerunTest : public VisTest {};

TEST_F(ChainRerunTest, RunningTheChainAgainGivesBitIdenticalOutputs) {
    for (const bool y : {false, true}) {
        PreProcessScan chain(y);
        chain.SetInput(Radar(128, 48, 10), nullptr, nullptr);
        const Outputs first = Read(chain);
        ASSERT_FALSE(first.result.empty());
        chain.Modified();
        EXPECT_TRUE(Read(chain) == first) << "y direction " << y;
    }
}

// A stage whose output is passed on downstream writes its next run into the
// array of its first, which the outputs downstream let go of: a run of the
// same size maps no fresh memory for the volumes it keeps, and keeps no
// second one.
TEST_F(ChainRerunTest, RunsOfTheSameSizeWriteIntoTheArraysOfTheFirst) {
    for (const bool y : {false, true}) {
        PreProcessScan chain(y);
        chain.SetInput(Radar(512, 280, 10), nullptr, nullptr);
        const Outputs first = Read(chain);
        const std::set<vtkDataArray*> kept = StageArrays(chain);
        const std::uint64_t made = ReusedOutputArrays::Made();
        for (int run = 1; run < 4; ++run) {
            chain.Modified();
            EXPECT_TRUE(Read(chain) == first) << "y direction " << y << ", run " << run;
            for (vtkDataArray* array : StageArrays(chain))
                EXPECT_EQ(kept.count(array), 1u) << "y direction " << y << ", run " << run;
            EXPECT_EQ(ReusedOutputArrays::Made(), made) << "y direction " << y << ", run " << run;
        }
        EXPECT_THAT(ErrorRecords(), ::testing::IsEmpty());
    }
}

// A time zero one sample later leaves the migration and the stages after it
// one sample less per trace; they write into the memory of their first run,
// and the outputs of the first time zero come back when it does.
TEST_F(ChainRerunTest, ATimeZeroASampleLaterWritesIntoTheKeptArrays) {
    PreProcessScan chain(false);
    chain.SetInput(Radar(512, 280, 10), nullptr, nullptr);
    const Outputs first = Read(chain);
    const std::set<vtkDataArray*> kept = StageArrays(chain);
    const std::uint64_t made = ReusedOutputArrays::Made();
    for (const int timeZero : {2, 1, 2, 1}) {
        chain.SetTimeZero(static_cast<std::uint8_t>(timeZero));
        const Outputs outputs = Read(chain);
        for (vtkDataArray* array : StageArrays(chain))
            EXPECT_EQ(kept.count(array), 1u) << "time zero " << timeZero;
        EXPECT_EQ(ReusedOutputArrays::Made(), made) << "time zero " << timeZero;
        if (timeZero == 1)
            EXPECT_TRUE(outputs == first);
        else
            EXPECT_LT(outputs.result.size(), first.result.size());
    }
    EXPECT_THAT(ErrorRecords(), ::testing::IsEmpty());
}

// Both directions, as a scan has them: a run from the input lets go of the
// volume after the migration before its first stage has made its own, and
// the second direction's run writes into the arrays the first one let go
// of. A change of the permittivity so holds the open's volumes, not one more.
TEST_F(ChainRerunTest, ARunFromTheInputLetsGoOfTheVolumeAfterTheMigrationFirst) {
    PreProcessScan x(false);
    PreProcessScan y(true);
    x.SetInput(Radar(512, 280, 10), nullptr, nullptr);
    y.SetInput(Radar(512, 280, 10), nullptr, nullptr);
    const Outputs firstX = Read(x);
    const Outputs firstY = Read(y);
    const std::uint64_t made = ReusedOutputArrays::Made();
    // What the post-migration stage held when the first stage ended its run.
    struct Seen {
        vtkImageData* kept = nullptr;
        int runs = 0;
        bool held = false;
    };
    std::vector<std::pair<vtkAlgorithm*, unsigned long>> observed;
    Seen seen[2];
    for (PreProcessScan* chain : {&x, &y}) {
        Seen& s = seen[chain == &y ? 1 : 0];
        s.kept = vtkImageData::SafeDownCast(chain->GetPostMigrationStage()->GetOutputDataObject(0));
        ASSERT_NE(s.kept->GetPointData()->GetScalars(), nullptr);
        auto ended = vtkSmartPointer<vtkCallbackCommand>::New();
        ended->SetClientData(&s);
        ended->SetCallback([](vtkObject*, unsigned long, void* clientData, void*) {
            auto& seen = *static_cast<Seen*>(clientData);
            ++seen.runs;
            seen.held = seen.held || seen.kept->GetPointData()->GetScalars() != nullptr;
        });
        vtkAlgorithm* first = FirstStage(chain->GetPostMigrationStage());
        observed.emplace_back(first, first->AddObserver(vtkCommand::EndEvent, ended));
    }
    x.SetPermittivity(8.0f);
    y.SetPermittivity(8.0f);
    EXPECT_FALSE(Read(x) == firstX);
    EXPECT_FALSE(Read(y) == firstY);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.runs, 1);
        EXPECT_FALSE(s.held);
    }
    EXPECT_EQ(ReusedOutputArrays::Made(), made);
    for (const auto& [stage, tag] : observed)
        stage->RemoveObserver(tag);
    EXPECT_THAT(ErrorRecords(), ::testing::IsEmpty());
}

// At the size of an 8x8 image scan's B-scans.
TEST_F(ChainRerunTest, AllThreadsGiveTheOutputsOfOneThread) {
    for (const bool y : {false, true}) {
        PreProcessScan chain(y);
        chain.SetInput(Radar(512, 280, 10), nullptr, nullptr);
        const Outputs threaded = Read(chain);
        const StageThreads one(1);
        chain.Modified();
        EXPECT_TRUE(Read(chain) == threaded) << "y direction " << y;
        EXPECT_THAT(ErrorRecords(), ::testing::IsEmpty());
    }
}

TEST_F(ChainRerunTest, AVolumeOfAnotherSizeInBetweenLeavesNoTrace) {
    PreProcessScan chain(false);
    chain.SetInput(Radar(128, 48, 10), nullptr, nullptr);
    const Outputs first = Read(chain);
    chain.SetInput(Radar(96, 40, 20), nullptr, nullptr);
    const Outputs other = Read(chain);
    EXPECT_NE(other.result.size(), first.result.size());
    chain.SetInput(Radar(128, 48, 10), nullptr, nullptr);
    EXPECT_TRUE(Read(chain) == first);
}

TEST_F(ChainRerunTest, ASettingChangedAndChangedBackGivesTheFirstOutputs) {
    PreProcessScan chain(false);
    chain.SetInput(Radar(128, 48, 10), nullptr, nullptr);
    const Outputs first = Read(chain);
    chain.SetObjectSmoothing(true);
    chain.SetSumUpThickness(5);
    chain.SetBgRemovalHighpass();
    const Outputs changed = Read(chain);
    EXPECT_FALSE(changed == first);
    chain.SetObjectSmoothing(false);
    chain.SetSumUpThickness(1);
    chain.SetBgRemovalMedian();
    EXPECT_TRUE(Read(chain) == first);
}

} // namespace
