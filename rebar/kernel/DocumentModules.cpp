#include "rebar/kernel/DocumentModules.h"

#include <algorithm>

namespace MIREL {

std::uint8_t ARZAnalysisWorker::ClampPercent(long long percent) {
    return static_cast<std::uint8_t>(std::clamp<long long>(percent, 0, 100));
}

bool ARZAnalysisWorker::SetProgress(int percent) {
    StoreProgress(percent);
    NotifyProgressListeners(progress_);
    if (IsStopRequested()) {
        progress_ = 0;
        return false;
    }
    return true;
}

void ARZAnalysisWorker::ASPHHandler::Started() {
    if (document_) {
        document_->OnAnalysisStarted();
    }
}

void ARZAnalysisWorker::ASPHHandler::Finished() {
    if (document_) {
        document_->OnAnalysisFinished();
    }
}

bool ARZAnalysisWorker::ASPHHandler::Progress(int percent) {
    return document_ ? document_->SetProgress(percent) : true;
}

void ARZAnalysisWorker::ASPHHandler::Hook3() {
    if (document_) {
        document_->Hook3();
    }
}

void ARZAnalysisWorker::ASPHHandler::Hook4() {
    if (document_) {
        document_->Hook4();
    }
}

} // namespace MIREL
