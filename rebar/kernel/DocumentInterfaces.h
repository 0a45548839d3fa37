#pragma once

#include <cstdint>

namespace MIREL {

// The interfaces through which the kernel drives the documents of a scan kind.
// BeforeStart is called before each start; no document of this program needs it.

class IDocumentProcessing {
public:
    virtual ~IDocumentProcessing() = default;
    virtual void Run() = 0;
    virtual void BeforeStart() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual void AfterRun() = 0;
};

class IDocumentDisplay {
public:
    virtual ~IDocumentDisplay() = default;
    virtual void Draw() = 0;
    virtual void BeforeStart() {}
    virtual void Start() {}
    virtual void Stop() {}
};

class IDocumentAnalysis {
public:
    virtual ~IDocumentAnalysis() = default;
    virtual bool HasResults() = 0;
    virtual bool HasResultEntries() = 0;
    virtual void AnalyseProfile() {}
    virtual void Run() = 0;
    virtual void BeforeStart() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual std::uint8_t GetProgress() { return 0; }
    virtual void CalibrationUsed() {}
    virtual void CalibrationReset() {}
    virtual bool IsCalibrationApplied() { return false; }
    virtual int ClearResults() { return 0; }
};

class IDocumentCalibration {
public:
    virtual ~IDocumentCalibration() = default;
    virtual bool HasCalibration() = 0;
    virtual bool IsCalibrationUsed() = 0;
    virtual void Run() = 0;
    virtual void Reset() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual std::uint8_t GetProgress() { return 0; }
    virtual std::int32_t GetResult() { return 0; }
    virtual void SwitchOn() {}
    virtual void SwitchOff() {}
};

} // namespace MIREL
