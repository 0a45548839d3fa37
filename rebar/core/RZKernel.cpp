#include "rebar/core/RZKernel.h"

#include "common/Log.h"
#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/adapters/RZXAQuickScanGeneric.h"
#include "rebar/commands/RZCommandHandler.h"
#include "rebar/core/IRZInfoSink.h"
#include "rebar/core/LegacyReaders.h"
#include "rebar/core/RZVKFReaderWriter.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/kernel/DocumentModules.h"
#include "rebar/kernel/IActiveInfo.h"
#include "rebar/kernel/IKernelUserInterface.h"
#include "rebar/kernel/NOTIFIER_Message.h"
#include "rebar/kernel/RZStatusHolder.h"
#include "rebar/kernel/VKF_UTF8_Converter.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_SCANTYPE.h"

#include <exception>
#include <functional>
#include <new>
#include <string>

namespace MIREL {

namespace {

constexpr const char* kKernelName = "RZKernel";
constexpr const char* kStateMachineName = "Kernel State machine";
// The one calibration state that leaves the document unchanged.
constexpr std::int32_t kCalibrationUnchanged = 4;

template <typename Module> std::unique_ptr<Module> Create(RZKernel* kernel, bool& ok) {
    try {
        return std::make_unique<Module>(kernel);
    } catch (const std::bad_alloc&) {
        ok = false;
        return nullptr;
    }
}

// Auto-saving runs while the kernel leaves a state or goes away, where a
// failure cannot be passed on; it goes to the log instead of vanishing.
template <typename Action> void LogFailure(const char* what, Action action) {
    try {
        action();
    } catch (const std::exception& e) {
        Log::Write(Log::error, kKernelName, std::string(what) + " failed: " + e.what());
    } catch (...) {
        Log::Write(Log::error, kKernelName, std::string(what) + " failed");
    }
}

std::string Narrow(const char16_t* wide) {
    std::string narrow;
    if (wide) {
        VKF::VKF_UTF8_Converter().WideToNarrow(wide, narrow);
    }
    return narrow;
}

} // namespace

RZKernel::RZKernel() {
    machine_.SetHandler(&handler_);
    machine_.Reset();
}

RZKernel::~RZKernel() {
    LogFailure("Auto-saving the document", [this] { AutoSave(); });
    try {
        machine_.PostEvent(EV_Reset);
    } catch (...) {
    }
    commandHandler_.reset();
    dataHolder_.reset();
    model_.reset();
    typeBuilder_.reset();
    adapter_.reset();
    processing_.reset();
    analysis_.reset();
    calibration_.reset();
    display_.reset();
    library_.reset();
    readerWriter_.reset();
    statusHolder_.reset();
    stateListener_ = nullptr;
    userInterface_ = nullptr;
    pendingPath_.reset();
}

// Commands.

std::unique_ptr<ACommand> RZKernel::CreateCommand(std::int32_t id) {
    return commandHandler_ ? commandHandler_->CreateCommand(id) : nullptr;
}

std::unique_ptr<ACommand> RZKernel::CreateCommandByName(const char* name) {
    return commandHandler_ ? commandHandler_->CreateCommandByName(name) : nullptr;
}

void RZKernel::ExecuteCommand(std::int32_t id) {
    if (std::unique_ptr<ACommand> command = CreateCommand(id)) {
        command->Execute();
    }
}

// Module access.

IStatusHolder* RZKernel::GetStatusHolder() const { return statusHolder_.get(); }
IActiveModel* RZKernel::GetActiveModel() const { return model_.get(); }
IDocumentProcessing* RZKernel::GetProcessingDocument() const { return processing_.get(); }
IDocumentDisplay* RZKernel::GetDisplayDocument() const { return display_.get(); }
IDocumentAnalysis* RZKernel::GetAnalysisDocument() const { return analysis_.get(); }
IDocumentCalibration* RZKernel::GetCalibrationDocument() const { return calibration_.get(); }

std::uint32_t RZKernel::GetScanType() const {
    return dataHolder_ ? dataHolder_->GetScanType() : VKF::XT_SCANTYPE::kNoScanType;
}

void RZKernel::ConnectModules() {
    if (adapter_) {
        adapter_->AttachToKernel();
    }
    if (processing_) {
        processing_->AttachToKernel();
    }
    if (display_) {
        display_->AttachToKernel();
    }
    if (model_) {
        model_->AttachToKernel();
    }
    if (analysis_) {
        analysis_->AttachToKernel();
    }
    if (calibration_) {
        calibration_->AttachToKernel();
    }
}

bool RZKernel::IsModuleSetIncomplete() const { return !adapter_ || !model_ || !processing_ || !display_; }

void RZKernel::DeleteDocumentModules() {
    calibration_.reset();
    analysis_.reset();
    display_.reset();
    processing_.reset();
    adapter_.reset();
    model_.reset();
}

template <typename Module>
bool RZKernel::Install(std::unique_ptr<Module>& slot, std::unique_ptr<Module>&& module, bool deleteOld) {
    if (slot && deleteOld) {
        slot.reset();
    }
    if (slot) {
        return false;
    }
    slot = std::move(module);
    if (slot) {
        slot->AddObserver(this);
    }
    return true;
}

bool RZKernel::SetCommandHandler(std::unique_ptr<RZCommandHandler>&& module, bool deleteOld) {
    return Install(commandHandler_, std::move(module), deleteOld);
}
bool RZKernel::SetDataHolder(std::unique_ptr<RZVKFDataHolder>&& module, bool deleteOld) {
    return Install(dataHolder_, std::move(module), deleteOld);
}
bool RZKernel::SetModel(std::unique_ptr<ARZModel>&& module, bool deleteOld) {
    return Install(model_, std::move(module), deleteOld);
}
bool RZKernel::SetTypeBuilder(std::unique_ptr<ARZTypeBuilder>&& module, bool deleteOld) {
    return Install(typeBuilder_, std::move(module), deleteOld);
}
bool RZKernel::SetAdapter(std::unique_ptr<ARZVKFAdapter>&& module, bool deleteOld) {
    return Install(adapter_, std::move(module), deleteOld);
}
bool RZKernel::SetProcessingDocument(std::unique_ptr<ARZDocumentProcessing>&& module, bool deleteOld) {
    return Install(processing_, std::move(module), deleteOld);
}
bool RZKernel::SetAnalysisDocument(std::unique_ptr<ARZDocumentAnalyse>&& module, bool deleteOld) {
    return Install(analysis_, std::move(module), deleteOld);
}
bool RZKernel::SetCalibrationDocument(std::unique_ptr<ARZDocumentCalibration>&& module, bool deleteOld) {
    return Install(calibration_, std::move(module), deleteOld);
}
bool RZKernel::SetDisplayDocument(std::unique_ptr<ARZDocumentDisplay>&& module, bool deleteOld) {
    return Install(display_, std::move(module), deleteOld);
}
bool RZKernel::SetLibrary(std::unique_ptr<VKF::VKF_Library>&& module, bool deleteOld) {
    return Install(library_, std::move(module), deleteOld);
}
bool RZKernel::SetReaderWriter(std::unique_ptr<RZVKFReaderWriter>&& module, bool deleteOld) {
    return Install(readerWriter_, std::move(module), deleteOld);
}
bool RZKernel::SetStatusHolder(std::unique_ptr<RZStatusHolder>&& module, bool deleteOld) {
    return Install(statusHolder_, std::move(module), deleteOld);
}

std::unique_ptr<ARZTypeBuilder> RZKernel::CreateTypeBuilder() { return nullptr; }

bool RZKernel::CreateDefaultModules() {
    bool ok = true;
    std::unique_ptr<RZCommandHandler> handler;
    if (!commandHandler_) {
        handler = Create<RZCommandHandler>(this, ok);
    }
    auto holder = Create<RZVKFDataHolder>(this, ok);
    auto library = Create<VKF::VKF_Library>(this, ok);
    std::unique_ptr<ARZTypeBuilder> builder = CreateTypeBuilder();
    ok = ok && builder;
    auto readerWriter = Create<RZVKFReaderWriter>(this, ok);
    if (readerWriter) {
        InstallLegacyReaders(*readerWriter);
    }
    auto status = Create<RZStatusHolder>(this, ok);
    // A refused module stays with its local owner and goes at the end.
    if (handler) {
        ok = SetCommandHandler(std::move(handler), false) && ok;
    }
    ok = SetLibrary(std::move(library), true) && ok;
    ok = SetDataHolder(std::move(holder), false) && ok;
    ok = SetTypeBuilder(std::move(builder), true) && ok;
    ok = SetReaderWriter(std::move(readerWriter), true) && ok;
    ok = SetStatusHolder(std::move(status), true) && ok;
    return ok;
}

template <typename Module>
void RZKernel::ReleaseIfSender(std::unique_ptr<Module>& slot, const TRZGenModel* sender) {
    // The module is being deleted by whoever deletes it; the slot only
    // forgets it.
    if (slot && static_cast<const TRZGenModel*>(slot.get()) == sender) {
        static_cast<void>(slot.release());
    }
}

void RZKernel::OnNotify(NOTIFIER_Message& message) {
    if (message.GetCode() == NOTIFIER_Message::kDeleting) {
        const TRZGenModel* sender = message.GetSender();
        ReleaseIfSender(commandHandler_, sender);
        ReleaseIfSender(dataHolder_, sender);
        ReleaseIfSender(model_, sender);
        ReleaseIfSender(typeBuilder_, sender);
        ReleaseIfSender(adapter_, sender);
        ReleaseIfSender(processing_, sender);
        ReleaseIfSender(analysis_, sender);
        ReleaseIfSender(calibration_, sender);
        ReleaseIfSender(display_, sender);
        ReleaseIfSender(library_, sender);
        ReleaseIfSender(readerWriter_, sender);
        ReleaseIfSender(statusHolder_, sender);
        if (model_ && (!dataHolder_ || !adapter_ || !processing_ || !analysis_ || !calibration_)) {
            model_->Reset();
        }
    } else if (message.GetCode() == NOTIFIER_Message::kChanged && userInterface_) {
        userInterface_->DocumentChanged();
    }
}

// Reports and questions.

void RZKernel::ReportError(const char* sender, const char* text) {
    if (userInterface_) {
        userInterface_->ReportError(sender, text);
    }
}

void RZKernel::ReportMessage(const char* sender, const char* text) {
    if (userInterface_) {
        userInterface_->ReportMessage(sender, text);
    }
}

bool RZKernel::AskUser() { return userInterface_ && userInterface_->AskSaveModified(); }

// Loading and saving.

void RZKernel::LoadFile(const char* path, bool infoOnly) {
    startActivities_ = true;
    OpenDocument(path, infoOnly);
    if (readerWriter_) {
        PostEvent(EV_Load);
    }
}

void RZKernel::LoadFileW(const char16_t* path, bool infoOnly) {
    const std::string narrow = Narrow(path);
    LoadFile(path ? narrow.c_str() : nullptr, infoOnly);
}

void RZKernel::LoadFileDirect(const char* path) {
    startActivities_ = false;
    OpenDocument(path, false);
    if (readerWriter_) {
        PostEvent(EV_Load);
    }
}

void RZKernel::LoadFileDirectW(const char16_t* path) {
    const std::string narrow = Narrow(path);
    LoadFileDirect(path ? narrow.c_str() : nullptr);
}

bool RZKernel::LoadInfo(const char* path, IRZInfoSink& sink) {
    startActivities_ = true;
    OpenDocument(path, true);
    if (!readerWriter_) {
        sink.Clear();
        PostEvent(EV_Failed);
        return false;
    }
    ResetDocument();
    loadFailed_ = false;
    documentSavable_ = false;
    if (!readerWriter_->Load(pendingPath_ ? pendingPath_->c_str() : nullptr, false)) {
        return false;
    }
    ReadInfo(sink);
    Close();
    documentSavable_ = false;
    return true;
}

namespace {
bool IsQuickKind(std::uint32_t scanType) { return scanType == 2 || scanType == 5; }
bool IsImageKind(std::uint32_t scanType) {
    return scanType == 1 || scanType == 4 || scanType == 6 || scanType == 7;
}

// The adapter an information read needs for a scan kind.
std::unique_ptr<ARZVKFAdapter> CreateInfoAdapter(RZKernel* kernel, std::uint32_t scanType) {
    if (IsQuickKind(scanType)) {
        return std::make_unique<RZXAQuickScanGeneric>(kernel);
    }
    if (IsImageKind(scanType)) {
        return std::make_unique<RZXAImageScanGeneric>(kernel);
    }
    return std::make_unique<RZXAGeneric>(kernel);
}
} // namespace

bool RZKernel::InstallAdapterIfMissing(const std::function<std::unique_ptr<ARZVKFAdapter>()>& create) {
    if (adapter_) {
        return true;
    }
    try {
        SetAdapter(create(), false);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void RZKernel::ReadInfo(IRZInfoSink& sink) {
    const std::uint32_t scanType = GetScanType();
    if (!InstallAdapterIfMissing([this, scanType] { return CreateInfoAdapter(this, scanType); })) {
        return;
    }
    const auto* adapter = dynamic_cast<const RZXAGeneric*>(adapter_.get());
    if (!adapter) {
        return;
    }
    sink.SetScanType(static_cast<std::uint16_t>(scanType));
    sink.SetLocation(adapter->GetLocation());
    sink.SetOperator(adapter->GetOperator());
    sink.SetCustomer(adapter->GetCustomer());
    sink.SetSerialNumber(adapter->GetDeviceSerialNumber());
    sink.SetDateTime(adapter->GetDateTimeString());
    if (IsImageKind(scanType)) {
        const auto* image = dynamic_cast<const RZXAImageScanGeneric*>(adapter);
        sink.SetImageScanThumbnail(image ? image->GetThumbnailData() : nullptr);
    } else if (IsQuickKind(scanType)) {
        const auto* quick = dynamic_cast<const RZXAQuickScanGeneric*>(adapter);
        sink.SetQuickScanThumbnail(quick ? quick->GetThumbnailData() : nullptr);
    }
}

bool RZKernel::WriteInfo(const char* path, IActiveInfo* info) {
    OpenDocument(path, false);
    if (!readerWriter_ || !info) {
        PostEvent(EV_Failed);
        return false;
    }
    ResetDocument();
    loadFailed_ = false;
    documentSavable_ = false;
    if (!readerWriter_->Load(pendingPath_ ? pendingPath_->c_str() : nullptr, false)) {
        return false;
    }
    if (!InstallAdapterIfMissing([this] { return std::make_unique<RZXAGeneric>(this); })) {
        Close();
        documentSavable_ = false;
        return false;
    }
    bool saved = false;
    if (auto* adapter = dynamic_cast<RZXAGeneric*>(adapter_.get())) {
        adapter->SetLocation(info->GetLocation());
        adapter->SetOperator(info->GetOperator());
        adapter->SetCustomer(info->GetCustomer());
        adapter->SetProject(info->GetProject());
        documentSavable_ = true;
        saved = SaveDocument(path, false);
    }
    Close();
    documentSavable_ = false;
    return saved;
}

void RZKernel::OpenDocument(const char* path, bool infoOnly) {
    pendingPath_ = path ? std::optional<std::string>(path) : std::nullopt;
    infoOnly_ = infoOnly;
    loaded_ = false;
    machine_.CancelActivity();
    AutoSave();
    if (statusHolder_) {
        if (path) {
            statusHolder_->SetFileName(path);
        } else {
            pendingPath_ = statusHolder_->GetFileName();
        }
        statusHolder_->SetLoadResult(false);
        statusHolder_->SetChanged(false);
    }
    CancelRunningActivity();
    ResetDocument();
}

void RZKernel::AutoSave() {
    if (!documentSavable_ || !savingEnabled_ || !dataHolder_ || loadFailed_ || !dataHolder_->IsModified() ||
        documentPath_.empty() || !AskUser()) {
        return;
    }
    if (SaveWithVKFExtension(documentPath_)) {
        dataHolder_->ClearModified();
    }
}

bool RZKernel::SaveDocument(const char* path, bool remember) {
    bool ok = false;
    if (documentSavable_ && savingEnabled_ && !loadFailed_ && (path || statusHolder_)) {
        const std::string target = path ? std::string(path) : statusHolder_->GetFileName();
        if (path && remember && statusHolder_) {
            statusHolder_->SetFileName(target);
        }
        if (remember) {
            documentPath_ = target;
        }
        if (readerWriter_ && dataHolder_) {
            machine_.CancelActivity();
            ok = readerWriter_->Save(target);
            if (ok) {
                dataHolder_->ClearModified();
            } else {
                // The document stays as it is, still modified, so nothing
                // of it is lost.
                ReportError(kKernelName, "Saving the document failed");
            }
        }
    }
    if (statusHolder_) {
        statusHolder_->SetSaveResult(ok);
        statusHolder_->SetChanged(ok);
    }
    return ok;
}

bool RZKernel::SaveDocumentW(const char16_t* path, bool remember) {
    const std::string narrow = Narrow(path);
    return SaveDocument(path ? narrow.c_str() : nullptr, remember);
}

bool RZKernel::SaveWithVKFExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (path.size() <= 4 || dot == std::string::npos) {
        return false;
    }
    std::string target = path;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (extension != "VKF") {
        target = path.substr(0, dot + 1) + "VKF";
    }
    return SaveDocument(target.c_str(), false);
}

void RZKernel::Close() {
    CancelRunningActivity();
    PostEvent(EV_Reset);
    DeleteDocumentModules();
    ResetDocument();
    documentPath_.clear();
    documentSavable_ = false;
}

void RZKernel::PostEvent(std::int32_t event) {
    // Everything from 10 up is the one ignored non-event.
    machine_.PostEvent(event >= 10 ? 10 : event);
}

// The work the state machine starts.

void RZKernel::ResetDocument() {
    if (adapter_) {
        adapter_->Reset();
    }
    if (dataHolder_) {
        dataHolder_->ResetDirectory();
    }
}

void RZKernel::SetStatusChanged(bool changed) {
    if (statusHolder_) {
        statusHolder_->SetChanged(changed);
    }
}

void RZKernel::CopyModelValuesToStatus() {
    if (!model_ || !statusHolder_) {
        return;
    }
    statusHolder_->SetDiameterIndex(model_->GetEffectiveDiameterIndex());
    statusHolder_->SetDiameterUse(model_->GetDiameterIndexUse());
    statusHolder_->SetReferenceDiameterCode(model_->GetCalibratedDiameterCode());
    statusHolder_->SetReferenceCover(model_->GetCalibratedCover());
    statusHolder_->SetReferenceValue(model_->GetCalibrationByte());
}

void RZKernel::StartLoad() {
    if (!readerWriter_) {
        PostEvent(EV_Failed);
        return;
    }
    ResetDocument();
    loadFailed_ = false;
    const char* path = pendingPath_ ? pendingPath_->c_str() : nullptr;
    if (startActivities_) {
        readerWriter_->StartLoad(path, infoOnly_);
    } else {
        readerWriter_->LoadDirect(path, infoOnly_);
    }
}

void RZKernel::CompleteLoad() {
    bool ok = false;
    if (dataHolder_ && typeBuilder_) {
        ok = typeBuilder_->BuildForScanType(dataHolder_->GetScanType(), infoOnly_);
    }
    ConnectModules();
    documentSavable_ = ok && !infoOnly_;
    documentPath_ = pendingPath_.value_or("");
    loaded_ = ok;
    if (statusHolder_) {
        CopyModelValuesToStatus();
        statusHolder_->SetLoadResult(ok);
        statusHolder_->SetChanged(ok);
    }
}

void RZKernel::StartProcessing() {
    if (!processing_ || loadFailed_) {
        PostEvent(EV_Failed);
        return;
    }
    processingFailed_ = false;
    processing_->BeforeStart();
    processing_->Start();
}

void RZKernel::StartDrawing() {
    if (!display_ || loadFailed_ || processingFailed_) {
        PostEvent(EV_Failed);
        return;
    }
    drawingFailed_ = false;
    display_->BeforeStart();
    display_->Start();
}

void RZKernel::StartAnalysis() {
    if (!analysis_ || !NoneFailed()) {
        PostEvent(EV_Failed);
        return;
    }
    analysis_->BeforeStart();
    analysis_->Start();
}

void RZKernel::StartCalibration() {
    if (!calibration_ || !NoneFailed()) {
        PostEvent(EV_Failed);
        return;
    }
    // No reset before the start: a reset gives up the scan's calibration,
    // and a calibration that fails must leave it as it was.
    calibration_->Start();
}

// The state machine's actions.

void RZKernel::EnterState(std::int32_t state) {
    switch (state) {
    case ST_Idle:
        ResetDocument();
        break;
    case ST_Loading:
        StartLoad();
        break;
    case ST_Loaded:
        if (!loadFailed_) {
            if (dataHolder_) {
                dataHolder_->ClearModified();
            }
            if (processing_) {
                processing_->AttachToKernel();
            }
            autoProcess_ = true;
        }
        break;
    case ST_LoadedIdle:
        if (!loadFailed_ && processing_) {
            processing_->BeforeStart();
        }
        break;
    case ST_Processing:
        if (startActivities_ && !loadFailed_) {
            StartProcessing();
        }
        break;
    case ST_Processed:
        if (display_ && !loadFailed_ && !processingFailed_) {
            display_->AttachToKernel();
            autoDraw_ = true;
        }
        break;
    case ST_ProcessedIdle:
        if (!loadFailed_ && !processingFailed_ && display_) {
            display_->BeforeStart();
        }
        break;
    case ST_Drawing:
        if (startActivities_ && !loadFailed_ && !processingFailed_) {
            StartDrawing();
        }
        break;
    case ST_Drawn:
        if (NoneFailed()) {
            if (analysis_) {
                analysis_->AttachToKernel();
            }
            if (model_) {
                model_->AttachToKernel();
            }
        }
        break;
    case ST_DrawnIdle:
        if (analysis_ && NoneFailed()) {
            analysis_->BeforeStart();
        }
        break;
    case ST_Analysing:
        if (startActivities_ && NoneFailed()) {
            StartAnalysis();
        }
        break;
    case ST_Calibrating:
        if (startActivities_ && NoneFailed()) {
            StartCalibration();
        }
        break;
    default:
        break;
    }
}

void RZKernel::ExitState(std::int32_t state) {
    switch (state) {
    case ST_Loaded:
        LogFailure("Auto-saving the document", [this] { AutoSave(); });
        if (processing_) {
            processing_->Reset();
        }
        autoProcess_ = false;
        break;
    case ST_Processed:
        if (display_) {
            display_->Reset();
        }
        autoDraw_ = false;
        break;
    case ST_Drawn:
        if (analysis_) {
            analysis_->Reset();
        }
        break;
    case ST_Calibrating:
        if (calibration_ && statusHolder_) {
            const std::int32_t result = calibration_->GetResult();
            statusHolder_->SetCalibrationState(result);
            CopyModelValuesToStatus();
            statusHolder_->SetChanged(result != kCalibrationUnchanged);
        }
        break;
    default:
        break;
    }
}

void RZKernel::TakeTransition(std::int32_t transition) {
    switch (transition) {
    case 3: // Loading -> Idle, cancelled
        loadFailed_ = true;
        ResetDocument();
        break;
    case 4: // Loading -> Idle, failed
        loadFailed_ = true;
        ResetDocument();
        SetStatusChanged(false);
        break;
    case 5: // a new load while loading
        StartLoad();
        break;
    case 6: // Loading -> Loaded
        if (!loadFailed_) {
            CompleteLoad();
        }
        break;
    case 8: // LoadedIdle -> Processing
        autoProcess_ = false;
        break;
    case 9: // Processing -> LoadedIdle, cancelled
        processingFailed_ = true;
        break;
    case 10: // Processing -> LoadedIdle, failed
        processingFailed_ = true;
        SetStatusChanged(false);
        break;
    case 11: // processing again while processing
        if (processing_) {
            processing_->AttachToKernel();
        }
        StartProcessing();
        break;
    case 12: // Processing -> Processed
        if (!infoOnly_ && processing_ && !loadFailed_) {
            processing_->AfterRun();
        }
        if (analysis_ && !loadFailed_) {
            analysis_->AnalyseProfile();
        }
        break;
    case 14: // ProcessedIdle -> Drawing
        autoDraw_ = false;
        break;
    case 15: // Drawing -> ProcessedIdle, cancelled
        drawingFailed_ = true;
        break;
    case 16: // Drawing -> ProcessedIdle, failed
        drawingFailed_ = true;
        if (!infoOnly_) {
            SetStatusChanged(false);
        }
        break;
    case 17: // drawing again while drawing
        if (display_) {
            display_->AttachToKernel();
        }
        StartDrawing();
        break;
    case 22: // Analysing -> DrawnIdle, failed
    case 30: // Calibrating -> DrawnIdle, failed
        SetStatusChanged(false);
        break;
    case 23: // analysing again while analysing
        StartAnalysis();
        break;
    default:
        break;
    }
}

void RZKernel::RZKSHandler::OnEnterState(std::int32_t state) {
    if (state < 0 || state >= kStateCount) {
        kernel_->ReportMessage("Enter unknown state!", kStateMachineName);
        return;
    }
    kernel_->EnterState(state);
    if (kernel_->stateListener_) {
        kernel_->stateListener_->OnEnterState(state);
    }
    // The idle states start the next stage only after the listener heard
    // that they were entered.
    if (state == ST_LoadedIdle && !kernel_->loadFailed_ && kernel_->autoProcess_) {
        kernel_->PostEvent(EV_Process);
    } else if (state == ST_ProcessedIdle && !kernel_->loadFailed_ && !kernel_->processingFailed_ &&
               kernel_->autoDraw_) {
        kernel_->PostEvent(EV_Draw);
    }
}

void RZKernel::RZKSHandler::OnExitState(std::int32_t state) {
    if (state < 0 || state >= kStateCount) {
        kernel_->ReportMessage("Exiting unknown state!", kStateMachineName);
        return;
    }
    kernel_->ExitState(state);
    if (kernel_->stateListener_) {
        kernel_->stateListener_->OnExitState(state);
    }
}

void RZKernel::RZKSHandler::OnTransition(std::int32_t transition) {
    if (transition < 0 || transition >= kTransitionCount) {
        kernel_->ReportMessage("Calling unknown transfer function!", kStateMachineName);
        return;
    }
    kernel_->TakeTransition(transition);
    if (kernel_->stateListener_) {
        kernel_->stateListener_->OnTransition(transition);
    }
}

} // namespace MIREL
