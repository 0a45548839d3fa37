#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace VKF {
class VKF_Library;
}

namespace MIREL {

class ACommand;
class IActiveModel;
class IDocumentAnalysis;
class IDocumentDisplay;
class IDocumentProcessing;
class IKernelStateMachineHandler;
class IKernelUserInterface;
class IStatusHolder;
class RZVKFDataHolder;

// Events of the kernel's state machine; values of 10 and above are no events.
enum KernelEvent : std::int32_t {
    EV_Start = 0,
    EV_Reset = 1,
    EV_Cancel = 2,
    EV_Load = 3,
    EV_Process = 4,
    EV_Draw = 5,
    EV_Analyse = 6,
    EV_Calibrate = 7,
    EV_Done = 8,
    EV_Failed = 9,
};

// The rebar-scanner kernel as its modules, commands and the program see it:
// commands, module access, loading, saving and the state machine's events.
// Paths are narrow (UTF-8) texts; a null path means "the status holder's
// file name".
class AKernel {
public:
    virtual ~AKernel() = default;

    // Null for an id or name without a command; the caller owns the command.
    virtual std::unique_ptr<ACommand> CreateCommand(std::int32_t id) = 0;
    virtual std::unique_ptr<ACommand> CreateCommandByName(const char* name) = 0;
    virtual void ExecuteCommand(std::int32_t id) = 0;
    virtual IKernelUserInterface* GetUserInterface() const = 0;
    virtual void SetUserInterface(IKernelUserInterface* userInterface) = 0;
    virtual IStatusHolder* GetStatusHolder() const = 0;
    virtual IActiveModel* GetActiveModel() const = 0;
    virtual IDocumentProcessing* GetProcessingDocument() const = 0;
    virtual IDocumentDisplay* GetDisplayDocument() const = 0;
    virtual IDocumentAnalysis* GetAnalysisDocument() const = 0;
    virtual void ConnectModules() = 0;
    virtual bool IsModuleSetIncomplete() const = 0;
    virtual void DeleteDocumentModules() = 0;
    // The first text names the module that reports, the second says what.
    virtual void ReportError(const char* sender, const char* text) = 0;
    virtual void ReportMessage(const char* sender, const char* text) = 0;
    // Whether the modified document may be saved before it goes.
    virtual bool AskUser() = 0;
    virtual void LoadFile(const char* path, bool infoOnly) = 0;
    virtual void LoadInfoOnly(const char* path) = 0;
    virtual bool SaveDocument(const char* path, bool remember) = 0;
    virtual void LoadFileW(const char16_t* path, bool infoOnly) = 0;
    virtual void LoadInfoOnlyW(const char16_t* path) = 0;
    virtual bool SaveDocumentW(const char16_t* path, bool remember) = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsThreadMode() const = 0;
    virtual std::uint32_t GetScanType() const = 0;
    virtual void CancelActivity() = 0;
    virtual void DisableSaving() = 0;
    virtual void EnableSaving() = 0;
    virtual bool CreateDefaultModules() = 0;
    virtual void SetShortText(const std::string& text) = 0;
    virtual const std::string& GetShortText() const = 0;
    virtual void Close() = 0;
    virtual void SetStateListener(IKernelStateMachineHandler* listener) = 0;
    virtual void PostEvent(std::int32_t event) = 0;
    virtual void CancelRunningActivity() = 0;
    virtual bool IsStateActive(std::int32_t state) const = 0;
    // The open document and the factory of its tags and records, through
    // which the VKF adapters reach them; none in a kernel without them.
    virtual RZVKFDataHolder* GetDataHolder() const { return nullptr; }
    virtual VKF::VKF_Library* GetLibrary() const { return nullptr; }
};

} // namespace MIREL
