#include "rebar/kernel/TRZGenModel.h"

#include "rebar/kernel/NOTIFIER_Message.h"
#include "rebar/kernel/RZRegistries.h"

#include <new>

namespace MIREL {

TRZGenModel::TRZGenModel() { TRZGenModel::CreateObserverRegistry(); }

TRZGenModel::~TRZGenModel() { DestroyObserverRegistry(); }

void TRZGenModel::CreateObserverRegistry() {
    try {
        registry_ = std::make_unique<TRZObserverRegistry>(this);
    } catch (const std::bad_alloc&) {
        registry_.reset();
    }
}

void TRZGenModel::DestroyObserverRegistry() { registry_.reset(); }

void TRZGenModel::NotifyChanged() {
    NOTIFIER_Message message(this);
    Notify(message);
}

void TRZGenModel::Notify(NOTIFIER_Message& message) {
    if (registry_) {
        registry_->Notify(message);
    }
}

void TRZGenModel::AddObserver(TRZGenObserver* observer) {
    if (registry_) {
        registry_->Attach(observer);
    }
}

void TRZGenModel::RemoveObserver(TRZGenObserver* observer, bool tell) {
    if (registry_) {
        registry_->Detach(observer, tell);
    }
}

} // namespace MIREL
