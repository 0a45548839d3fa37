#include "rebar/vkf/ARZReader.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/IReadingCancelProtocol.h"

namespace MIREL {

ARZReader::ARZReader(RZVKFDataHolder* dataHolder, VKF::IReadingCancelProtocol* cancel,
                     VKF::AVKF_Library* library)
    : dataHolder_(dataHolder), library_(library), cancel_(cancel) {}

ARZReader::~ARZReader() = default;

void ARZReader::Setup(RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                      std::unique_ptr<VKF::AVKF_Visitor> visitor) {
    dataHolder_ = dataHolder;
    library_ = library;
    visitor_ = std::move(visitor);
}

void ARZReader::SetVisitor(std::unique_ptr<VKF::AVKF_Visitor> visitor) { visitor_ = std::move(visitor); }

bool ARZReader::Load(const std::string& path, bool infoOnly) {
    return Read(path, dataHolder_, library_, infoOnly);
}

bool ARZReader::IsReadingCancelled() const { return cancel_ && cancel_->IsCancelled(); }

} // namespace MIREL
