/*
 * Supplies a test kernel with document parts whose outcome is fixed beforehand. TestKernel returns
 * a type builder that, for a known scan type, installs a model, an adapter and the workers enabled
 * in the setup. A started worker does no real work: it reports success or failure through its
 * thread, or does not start one at all. Two helpers split an expected trace into steps and write a
 * small scan file to load.
 */
#include "tests/rebar/core/KernelFakes.h"

#include "rebar/models/RZModGeneric.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <sstream>

namespace KernelTest {

namespace {

using MIREL::AKernel;

// Starts the pseudo thread unless the work is to hang; the thread's end
// posts Done or Failed to the kernel.
template <typename Base> class Worker : public Base {
public:
    Worker(AKernel* kernel, Outcome outcome) : Base(kernel), outcome_(outcome) {}
    const char* GetName() const override { return "Fake.Document"; }
    void AttachToKernel() override {}
    int Run(void*) override {
        // Set before returning, because the end of the thread decides by this flag which event the
        // kernel gets.
        this->SetFailed(outcome_ == Outcome::Failed);
        return -1;
    }
    void Start() override {
        // A hanging worker starts no thread, so no end is reported and the kernel is left waiting
        // for it.
        if (outcome_ != Outcome::Hangs) {
            this->StartThread();
        }
    }

private:
    Outcome outcome_;
};

// Declaring Run without parameters would hide the Run(void*) of Worker, so it is brought back by a
// using declaration. The outcome is set in Run(void*); the version without parameters does
// nothing.
class FakeProcessing : public Worker<MIREL::ARZDocumentProcessing> {
public:
    using Worker::Run;
    using Worker::Worker;
    void Run() override {}
    void AfterRun() override {}
};

class FakeDisplay : public Worker<MIREL::ARZDocumentDisplay> {
public:
    using Worker::Run;
    using Worker::Worker;
    void Draw() override {}
};

class FakeAnalysis : public Worker<MIREL::ARZDocumentAnalyse> {
public:
    using Worker::Run;
    using Worker::Worker;
    bool HasResults() override { return false; }
    bool HasResultEntries() override { return true; }
    void Run() override {}
};

class FakeCalibration : public Worker<MIREL::ARZDocumentCalibration> {
public:
    // The state is fixed at construction and handed out by GetResult, whatever the outcome of the
    // thread.
    FakeCalibration(AKernel* kernel, Outcome outcome, std::int32_t state)
        : Worker(kernel, outcome), state_(state) {}
    using Worker::Run;
    bool HasCalibration() override { return true; }
    bool IsCalibrationUsed() override { return false; }
    void Run() override {}
    void Reset() override {}
    std::int32_t GetResult() override { return state_; }

private:
    std::int32_t state_;
};

class FakeModel : public MIREL::RZModGeneric {
public:
    explicit FakeModel(MIREL::AKernel* kernel) : RZModGeneric(kernel) {}
    const char* GetName() const override { return "Model.Fake"; }
    // The index, code, cover and calibration byte all differ (3, 7, 25 and 9), so values that were
    // mixed up on their way can be noticed.
    std::uint8_t GetEffectiveDiameterIndex() override { return 3; }
    bool GetDiameterIndexUse() override { return true; }
    std::uint8_t GetCalibratedDiameterCode() override { return 7; }
    std::int32_t GetCalibratedCover() override { return 25; }
    std::int32_t GetCalibrationByte() override { return 9; }
    bool HasSound() override { return false; }
    bool LoadSound(const char*) override { return false; }
    bool SaveSound(const char*) override { return false; }
};

class FakeAdapter : public MIREL::ARZVKFAdapter {
public:
    using ARZVKFAdapter::ARZVKFAdapter;
    const char* GetName() const override { return "Adapter.Fake"; }
    void NotifyChanged() override {}
    void AttachToKernel() override {}
};

class FakeTypeBuilder : public MIREL::ARZTypeBuilder {
public:
    FakeTypeBuilder(MIREL::RZKernel* kernel, const DocumentSetup& setup)
        : ARZTypeBuilder(kernel), setup_(setup) {}
    const char* GetName() const override { return "TypeBuilder.Fake"; }
    bool BuildForScanType(std::uint32_t scanType, bool) override {
        // The cast holds because the constructor accepts nothing but an RZKernel.
        auto* kernel = static_cast<MIREL::RZKernel*>(GetKernel());
        // Scan types 1 to 7 are accepted. 0 and 8 are refused before any module is set, so the
        // kernel keeps what it had.
        if (scanType == 0 || scanType > 7) {
            return false;
        }
        kernel->SetModel(std::make_unique<FakeModel>(kernel), true);
        kernel->SetAdapter(std::make_unique<FakeAdapter>(kernel), true);
        // Parts switched off in the setup are set to null rather than skipped, so each of the four
        // document setters is called on every successful build.
        kernel->SetProcessingDocument(
            setup_.processing ? std::make_unique<FakeProcessing>(kernel, setup_.processingOutcome) : nullptr,
            true);
        kernel->SetDisplayDocument(
            setup_.display ? std::make_unique<FakeDisplay>(kernel, setup_.displayOutcome) : nullptr, true);
        kernel->SetAnalysisDocument(
            setup_.analysis ? std::make_unique<FakeAnalysis>(kernel, setup_.analysisOutcome) : nullptr, true);
        kernel->SetCalibrationDocument(setup_.calibration
                                           ? std::make_unique<FakeCalibration>(
                                                 kernel, setup_.calibrationOutcome, setup_.calibrationState)
                                           : nullptr,
                                       true);
        return true;
    }

private:
    // Held by reference: the setup must outlive the builder, and changes made to it between builds
    // take effect.
    const DocumentSetup& setup_;
};

} // namespace

std::unique_ptr<MIREL::ARZTypeBuilder> TestKernel::CreateTypeBuilder() {
    return std::make_unique<FakeTypeBuilder>(this, setup_);
}

// Splits at commas and removes leading spaces, so "A, B" gives "A" and "B". Trailing spaces stay,
// an empty text gives no steps, and a comma at the very end adds none.
std::vector<std::string> Trace(const std::string& text) {
    std::vector<std::string> steps;
    std::stringstream stream(text);
    std::string step;
    while (std::getline(stream, step, ',')) {
        const auto first = step.find_first_not_of(' ');
        // A step of nothing but spaces becomes an empty string; substr would throw if it were
        // given npos.
        steps.push_back(first == std::string::npos ? "" : step.substr(first));
    }
    return steps;
}

// Writes a document with two records, the scan type and the location. Each is filled before it is
// moved into the holder, because the local pointer is null afterwards.
void WriteScanFile(const std::string& path, std::uint32_t scanType, const std::string& location) {
    MIREL::RZVKFDataHolder holder;
    auto type = std::make_unique<VKF::XT_SCANTYPE>();
    type->SetValue(scanType);
    holder.InsertNode(std::move(type), false);
    auto text = std::make_unique<VKF::XT_LOCATION>();
    text->SetText(location);
    holder.InsertNode(std::move(text), false);
    VkfTest::WriteDocument(holder, path);
}

} // namespace KernelTest
