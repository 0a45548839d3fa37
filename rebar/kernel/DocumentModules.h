#pragma once

#include "rebar/kernel/ARZModule.h"
#include "rebar/kernel/ARZWinThreadModule.h"
#include "rebar/kernel/DisplayHandle.h"
#include "rebar/kernel/DocumentInterfaces.h"
#include "rebar/kernel/IActiveModel.h"
#include "rebar/kernel/IProcessingStatusProtocoll.h"

#include <cstdint>

namespace MIREL {

// Abstract bases of the per-scan-kind modules. Each fetches its partner
// modules from the kernel in AttachToKernel.

class ARZDocumentProcessing : public ARZWinThreadModule, public virtual IDocumentProcessing {
public:
    explicit ARZDocumentProcessing(AKernel* kernel)
        : ARZWinThreadModule(kernel, CPseudoWinThread::kProcessingThread) {}
    virtual void AttachToKernel() = 0;
};

class ARZDocumentDisplay : public ARZWinThreadModule, public virtual IDocumentDisplay {
public:
    explicit ARZDocumentDisplay(AKernel* kernel)
        : ARZWinThreadModule(kernel, CPseudoWinThread::kDisplayThread) {}
    virtual void AttachToKernel() = 0;
    virtual void SetDC(DisplayHandle handle) { dc_ = handle; }
    DisplayHandle GetDC() const { return dc_; }
    // The drawn picture, drawn on first request; null while there is none.
    virtual DisplayHandle GetBitmap() { return nullptr; }

private:
    DisplayHandle dc_ = nullptr;
};

// The analysis and calibration documents run as the analysis worker and keep
// a progress of 0 to 100 that the bar analysis feeds through the embedded
// status handler.
class ARZAnalysisWorker : public ARZWinThreadModule {
public:
    static constexpr int kAnalysisThread = 3;

    explicit ARZAnalysisWorker(AKernel* kernel)
        : ARZWinThreadModule(kernel, kAnalysisThread), handler_(this) {}
    ARZAnalysisWorker(const ARZAnalysisWorker&) = delete;
    ARZAnalysisWorker& operator=(const ARZAnalysisWorker&) = delete;

    virtual void OnAnalysisStarted() { progress_ = 0; }
    virtual void OnAnalysisFinished() { progress_ = 0; }
    // Stores the percent limited to 0..100 and passes it on; false asks the
    // analysis to stop.
    virtual bool SetProgress(int percent);
    virtual void Hook3() {}
    virtual void Hook4() {}
    virtual void AttachToKernel() = 0;

    std::uint8_t GetStoredProgress() const { return progress_; }
    IProcessingStatusProtocoll* GetStatusHandler() { return &handler_; }

    class ASPHHandler : public virtual IProcessingStatusProtocoll {
    public:
        explicit ASPHHandler(ARZAnalysisWorker* document) : document_(document) {}
        void Started() override;
        void Finished() override;
        bool Progress(int percent) override;
        void Hook3() override;
        void Hook4() override;

    private:
        ARZAnalysisWorker* document_;
    };

protected:
    static std::uint8_t ClampPercent(long long percent);
    void StoreProgress(long long percent) { progress_ = ClampPercent(percent); }
    // The process-wide progress listeners; nobody registers one in this
    // program, so the default does nothing.
    virtual void NotifyProgressListeners(int) {}

private:
    ASPHHandler handler_;
    std::uint8_t progress_ = 0;
};

class ARZDocumentAnalyse : public ARZAnalysisWorker, public virtual IDocumentAnalysis {
public:
    explicit ARZDocumentAnalyse(AKernel* kernel) : ARZAnalysisWorker(kernel) {}
    std::uint8_t GetProgress() override { return GetStoredProgress(); }
};

class ARZDocumentCalibration : public ARZAnalysisWorker, public virtual IDocumentCalibration {
public:
    explicit ARZDocumentCalibration(AKernel* kernel) : ARZAnalysisWorker(kernel) {}
    std::uint8_t GetProgress() override { return GetStoredProgress(); }
};

// The model of a scan kind: everything outside the kernel reads and changes
// the document through it.
class ARZModel : public ARZModule, public virtual IActiveModel {
public:
    explicit ARZModel(AKernel* kernel) : ARZModule(kernel) {}
    virtual void AttachToKernel() {}
};

// Creates and installs the model, adapter and documents of a scan kind
// through the kernel's setters when a load completes.
class ARZTypeBuilder : public ARZModule {
public:
    explicit ARZTypeBuilder(AKernel* kernel) : ARZModule(kernel) {}
    virtual bool BuildForScanType(std::uint32_t scanType, bool preview) = 0;
};

// Typed access to the document's VKF tree; it tells the data holder of every
// change through NotifyChanged.
class ARZVKFAdapter : public ARZModule {
public:
    explicit ARZVKFAdapter(AKernel* kernel) : ARZModule(kernel) {}
    void NotifyChanged() override = 0;
    virtual void AttachToKernel() = 0;
};

} // namespace MIREL
