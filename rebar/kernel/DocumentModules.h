#pragma once

#include "rebar/kernel/ARZModule.h"
#include "rebar/kernel/ARZWinThreadModule.h"
#include "rebar/kernel/DisplayHandle.h"
#include "rebar/kernel/DocumentInterfaces.h"
#include "rebar/kernel/IActiveModel.h"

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

class ARZDocumentAnalyse : public ARZWinThreadModule, public virtual IDocumentAnalysis {
public:
    explicit ARZDocumentAnalyse(AKernel* kernel) : ARZWinThreadModule(kernel, 0) {}
    virtual void AttachToKernel() = 0;
};

class ARZDocumentCalibration : public ARZWinThreadModule, public virtual IDocumentCalibration {
public:
    explicit ARZDocumentCalibration(AKernel* kernel) : ARZWinThreadModule(kernel, 0) {}
    virtual void AttachToKernel() = 0;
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
