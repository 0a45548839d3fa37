#include "rebar/vkf/RZWriterVKF.h"

#include "common/AtomicFile.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/vkf/VKF_Visitor.h"

namespace MIREL {

bool RZWriterVKF::Write(const std::string& path, RZVKFDataHolder* dataHolder) {
    if (!dataHolder) {
        return false;
    }
    AtomicFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    // A visitor is bound to the file it was made on, so each write makes its
    // own on the new file.
    VKF::VKF_Visitor visitor(file.Stream(), nullptr);
    visitor.WriteHeader();
    VKF::WriteChain(&visitor, dataHolder->GetDirectory());
    visitor.EndStream();
    const bool written = visitor.IsComplete() && !visitor.HasErrors();
    return written && file.Commit();
}

void RZWriterVKF::CreateVisitor(std::FILE* file) {
    if (!GetVisitor()) {
        SetVisitor(std::make_unique<VKF::VKF_Visitor>(file, nullptr));
    }
}

void RZWriterVKF::DeleteVisitor() { SetVisitor(nullptr); }

} // namespace MIREL
