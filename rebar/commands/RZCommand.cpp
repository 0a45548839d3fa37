#include "rebar/commands/RZCommand.h"

#include "rebar/kernel/AKernel.h"
#include "rebar/kernel/IStatusHolder.h"

namespace MIREL {

IActiveModel* RZCommand::GetModel() const { return kernel_ ? kernel_->GetActiveModel() : nullptr; }

IStatusHolder* RZCommand::GetStatusHolder() const { return kernel_ ? kernel_->GetStatusHolder() : nullptr; }

AKernel* RZCommand::CancelFirst() const {
    if (kernel_) {
        kernel_->CancelRunningActivity();
    }
    return kernel_;
}

void RZCommand::SetChanged(bool changed) const {
    if (IStatusHolder* status = GetStatusHolder()) {
        status->SetChanged(changed);
    }
}

void RZCommand::Post(std::int32_t event) const {
    if (kernel_) {
        kernel_->PostEvent(event);
    }
}

} // namespace MIREL
