#include "rebar/vkf/ARZWriter.h"

#include "rebar/vkf/AVKF_Visitor.h"

namespace MIREL {

ARZWriter::ARZWriter(RZVKFDataHolder* dataHolder, std::unique_ptr<VKF::AVKF_Visitor> visitor)
    : dataHolder_(dataHolder), visitor_(std::move(visitor)) {}

ARZWriter::~ARZWriter() {
    try {
        visitor_.reset();
    } catch (...) {
    }
}

void ARZWriter::Setup(RZVKFDataHolder* dataHolder, std::unique_ptr<VKF::AVKF_Visitor> visitor) {
    visitor_ = std::move(visitor);
    dataHolder_ = dataHolder;
}

void ARZWriter::SetVisitor(std::unique_ptr<VKF::AVKF_Visitor> visitor) { visitor_ = std::move(visitor); }

} // namespace MIREL
