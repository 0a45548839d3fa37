#include "rebar/vkf/RZReaderVKF.h"

#include "common/StdioFile.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/VKF_Visitor.h"

#include <cstdio>

namespace MIREL {

bool RZReaderVKF::Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                       bool infoOnly) {
    if (dataHolder) {
        SetDataHolder(dataHolder);
    }
    if (library) {
        SetLibrary(library);
    }
    RZVKFDataHolder* holder = GetDataHolder();
    if (!holder) {
        return false;
    }
    VKF::AVKF_Library* factory = GetLibrary();
    if (!factory) {
        return false;
    }
    holder->ResetDirectory();
    VKF::VKF_Dir* first = holder->GetDirectory();
    StdioFile file = StdioFile::Open(path.c_str(), "rb");
    if (!file.IsOpen()) {
        return false;
    }
    // A visitor is bound to its file, so every read makes a new one.
    SetVisitor(std::make_unique<VKF::VKF_Visitor>(file.Get(), GetCancelProtocol(), infoOnly));
    VKF::AVKF_Visitor* visitor = GetVisitor();
    bool ok = false;
    if (first) {
        visitor->BeginRead(first, factory);
        ok = visitor->ReadHeader();
        while (ok) {
            if (IsReadingCancelled()) {
                ok = false;
                break;
            }
            if (!visitor->HasNextDirectory()) {
                break;
            }
            visitor->ReadDirectory();
            visitor->ReadNodes();
            visitor->LinkDirectory();
        }
        visitor->EndRead();
        ok = ok && visitor->IsComplete() && !visitor->HasErrors();
    }
    SetVisitor(nullptr);
    const bool closed = file.Close();
    return ok && closed;
}

} // namespace MIREL
