#pragma once

#include "rebar/core/RZKernelStateMachine.h"
#include "rebar/kernel/AKernel.h"
#include "rebar/kernel/TRZGenObserver.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace VKF {
class VKF_Library;
}

namespace MIREL {

class ARZDocumentAnalyse;
class ARZDocumentCalibration;
class ARZDocumentDisplay;
class ARZDocumentProcessing;
class ARZModel;
class ARZTypeBuilder;
class ARZVKFAdapter;
class IActiveInfo;
class IDocumentCalibration;
class IRZInfoSink;
class RZCommandHandler;
class RZStatusHolder;
class RZVKFDataHolder;
class RZVKFReaderWriter;

// The kernel of the rebar-scanner line: owns the modules that hold and work
// on the one open document, loads and saves it, and runs its life through
// the state machine. Everything runs on the caller's thread; one posted
// event can carry the document through loading, processing and drawing
// before the call returns.
//
// It saves a modified document before it goes only when a user interface
// agrees: without one nothing is saved behind the user's back.
//
// The state listener and the user interface are not owned and are still
// called while the kernel is destroyed: they must outlive it, or be cleared
// before it goes.
class RZKernel : public AKernel, public TRZGenObserver, public virtual IKernelStateMachine {
public:
    RZKernel();
    ~RZKernel() override;

    std::unique_ptr<ACommand> CreateCommand(std::int32_t id) override;
    std::unique_ptr<ACommand> CreateCommandByName(const char* name) override;
    void ExecuteCommand(std::int32_t id) override;
    IKernelUserInterface* GetUserInterface() const override { return userInterface_; }
    void SetUserInterface(IKernelUserInterface* userInterface) override { userInterface_ = userInterface; }
    IStatusHolder* GetStatusHolder() const override;
    IActiveModel* GetActiveModel() const override;
    IDocumentProcessing* GetProcessingDocument() const override;
    IDocumentDisplay* GetDisplayDocument() const override;
    IDocumentAnalysis* GetAnalysisDocument() const override;
    void ConnectModules() override;
    bool IsModuleSetIncomplete() const override;
    void DeleteDocumentModules() override;
    void ReportError(const char* sender, const char* text) override;
    void ReportMessage(const char* sender, const char* text) override;
    bool AskUser() override;
    void LoadFile(const char* path, bool infoOnly) override;
    void LoadInfoOnly(const char* path) override { LoadFile(path, true); }
    bool SaveDocument(const char* path, bool remember) override;
    void LoadFileW(const char16_t* path, bool infoOnly) override;
    void LoadInfoOnlyW(const char16_t* path) override { LoadFileW(path, true); }
    bool SaveDocumentW(const char16_t* path, bool remember) override;
    bool IsLoaded() const override { return loaded_ && !loadFailed_; }
    bool IsThreadMode() const override { return threadMode_; }
    std::uint32_t GetScanType() const override;
    void CancelActivity() override { machine_.CancelActivity(); }
    void DisableSaving() override { savingEnabled_ = false; }
    void EnableSaving() override { savingEnabled_ = true; }
    bool CreateDefaultModules() override;
    void SetShortText(const std::string& text) override { shortText_ = text.substr(0, kShortTextLength); }
    const std::string& GetShortText() const override { return shortText_; }
    void Close() override;
    void SetStateListener(IKernelStateMachineHandler* listener) override { stateListener_ = listener; }
    // Values of 10 and more are no events.
    void PostEvent(std::int32_t event) override;
    void CancelRunningActivity() override { machine_.CancelActivity(); }
    std::int32_t GetState() const override { return machine_.GetState(); }
    bool IsStateActive(std::int32_t state) const override { return machine_.IsStateActive(state); }

    // Saves under the same name with the extension VKF; false for a path
    // of four characters or less or without an extension.
    virtual bool SaveWithVKFExtension(const std::string& path);
    virtual void OpenDocument(const char* path, bool infoOnly);
    virtual void LoadFileDirect(const char* path);
    // Reads a file's kind, header texts and thumbnail into the sink at once,
    // outside the state machine, and closes the document again. Installs a
    // bare adapter for the kind when there is none. False when the file
    // could not be read.
    virtual bool LoadInfo(const char* path, IRZInfoSink& sink);
    // Writes location, operator, customer and project of the record into the
    // file at once, outside the state machine, saves it under the same name
    // and closes the document again. False when the file could not be read
    // or saved.
    virtual bool WriteInfo(const char* path, IActiveInfo* info);
    virtual void LoadFileDirectW(const char16_t* path);
    void ClearThreadMode() { threadMode_ = false; }
    void ClearDocumentSavable() { documentSavable_ = false; }

    RZCommandHandler* GetCommandHandler() const { return commandHandler_.get(); }
    RZVKFDataHolder* GetDataHolder() const override { return dataHolder_.get(); }
    ARZModel* GetModelModule() const { return model_.get(); }
    ARZTypeBuilder* GetTypeBuilder() const { return typeBuilder_.get(); }
    ARZVKFAdapter* GetAdapter() const { return adapter_.get(); }
    ARZDocumentProcessing* GetProcessingModule() const { return processing_.get(); }
    ARZDocumentAnalyse* GetAnalysisModule() const { return analysis_.get(); }
    ARZDocumentCalibration* GetCalibrationModule() const { return calibration_.get(); }
    ARZDocumentDisplay* GetDisplayModule() const { return display_.get(); }
    VKF::VKF_Library* GetLibrary() const override { return library_.get(); }
    RZVKFReaderWriter* GetReaderWriter() const { return readerWriter_.get(); }
    IDocumentCalibration* GetCalibrationDocument() const;
    IKernelStateMachineHandler* GetStateListener() const { return stateListener_; }

    // Installing a module: an occupied slot is emptied first when deleteOld
    // is set, and refuses the module otherwise (the caller keeps it). The
    // kernel owns what it installs and observes it.
    bool SetCommandHandler(std::unique_ptr<RZCommandHandler>&& module, bool deleteOld);
    bool SetDataHolder(std::unique_ptr<RZVKFDataHolder>&& module, bool deleteOld);
    bool SetModel(std::unique_ptr<ARZModel>&& module, bool deleteOld);
    bool SetTypeBuilder(std::unique_ptr<ARZTypeBuilder>&& module, bool deleteOld);
    bool SetAdapter(std::unique_ptr<ARZVKFAdapter>&& module, bool deleteOld);
    bool SetProcessingDocument(std::unique_ptr<ARZDocumentProcessing>&& module, bool deleteOld);
    bool SetAnalysisDocument(std::unique_ptr<ARZDocumentAnalyse>&& module, bool deleteOld);
    bool SetCalibrationDocument(std::unique_ptr<ARZDocumentCalibration>&& module, bool deleteOld);
    bool SetDisplayDocument(std::unique_ptr<ARZDocumentDisplay>&& module, bool deleteOld);
    bool SetLibrary(std::unique_ptr<VKF::VKF_Library>&& module, bool deleteOld);
    bool SetReaderWriter(std::unique_ptr<RZVKFReaderWriter>&& module, bool deleteOld);
    bool SetStatusHolder(std::unique_ptr<RZStatusHolder>&& module, bool deleteOld);

    void OnNotify(NOTIFIER_Message& message) override;

    static constexpr std::size_t kShortTextLength = 10;

    // Runs the kernel's actions for the state machine and tells the state
    // listener after each of them. Numbers past the machine's tables are
    // reported and go no further.
    class RZKSHandler : public IKernelStateMachineHandler {
    public:
        explicit RZKSHandler(RZKernel* kernel) : kernel_(kernel) {}
        void OnEnterState(std::int32_t state) override;
        void OnExitState(std::int32_t state) override;
        void OnTransition(std::int32_t transition) override;

    private:
        RZKernel* kernel_;
    };

protected:
    // The type builder of the scan documents; null while the program has
    // none, which leaves every load without a module set.
    virtual std::unique_ptr<ARZTypeBuilder> CreateTypeBuilder();

private:
    template <typename Module>
    bool Install(std::unique_ptr<Module>& slot, std::unique_ptr<Module>&& module, bool deleteOld);
    template <typename Module> void ReleaseIfSender(std::unique_ptr<Module>& slot, const TRZGenModel* sender);

    void EnterState(std::int32_t state);
    void ExitState(std::int32_t state);
    void TakeTransition(std::int32_t transition);
    bool NoneFailed() const { return !loadFailed_ && !processingFailed_ && !drawingFailed_; }
    void AutoSave();
    void CopyModelValuesToStatus();
    void SetStatusChanged(bool changed);
    // Disconnects the adapter before the records it may point into go.
    void ResetDocument();
    // A bare adapter for an information read or write; false when none
    // could be made.
    bool InstallAdapterIfMissing(const std::function<std::unique_ptr<ARZVKFAdapter>()>& create);
    void ReadInfo(IRZInfoSink& sink);
    void StartLoad();
    void CompleteLoad();
    void StartProcessing();
    void StartDrawing();
    void StartAnalysis();
    void StartCalibration();

    bool autoProcess_ = false;
    bool autoDraw_ = false;
    RZKSHandler handler_{this};
    RZKernelStateMachine machine_;
    IKernelStateMachineHandler* stateListener_ = nullptr;
    std::unique_ptr<RZCommandHandler> commandHandler_;
    std::unique_ptr<RZVKFDataHolder> dataHolder_;
    IKernelUserInterface* userInterface_ = nullptr;
    std::unique_ptr<ARZModel> model_;
    std::unique_ptr<ARZTypeBuilder> typeBuilder_;
    std::unique_ptr<ARZVKFAdapter> adapter_;
    std::unique_ptr<ARZDocumentProcessing> processing_;
    std::unique_ptr<ARZDocumentAnalyse> analysis_;
    std::unique_ptr<ARZDocumentCalibration> calibration_;
    std::unique_ptr<ARZDocumentDisplay> display_;
    std::unique_ptr<VKF::VKF_Library> library_;
    std::unique_ptr<RZVKFReaderWriter> readerWriter_;
    std::unique_ptr<RZStatusHolder> statusHolder_;
    std::string documentPath_;
    std::string shortText_;
    bool startActivities_ = true;
    bool threadMode_ = false;
    bool documentSavable_ = false;
    bool savingEnabled_ = true;
    bool loadFailed_ = false;
    bool processingFailed_ = false;
    bool drawingFailed_ = false;
    bool loaded_ = false;
    std::optional<std::string> pendingPath_;
    bool infoOnly_ = false;
};

} // namespace MIREL
