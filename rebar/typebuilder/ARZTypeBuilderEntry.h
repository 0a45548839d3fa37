#pragma once

namespace MIREL {

class AKernel;

// Builds and installs the module set of one scan kind into a kernel: the full
// set for a document to work on, the preview set for one loaded for its
// information only.
class ARZTypeBuilderEntry {
public:
    explicit ARZTypeBuilderEntry(AKernel* kernel) : kernel_(kernel) {}
    virtual ~ARZTypeBuilderEntry() = default;
    ARZTypeBuilderEntry(const ARZTypeBuilderEntry&) = delete;
    ARZTypeBuilderEntry& operator=(const ARZTypeBuilderEntry&) = delete;

    // True when the kernel's set is complete afterwards.
    virtual bool Build(bool preview) = 0;

protected:
    AKernel* GetKernel() const { return kernel_; }

private:
    AKernel* kernel_;
};

} // namespace MIREL
