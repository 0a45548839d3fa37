#pragma once

#include "rebar/vkf/AVKF_Visitor.h"

#include <memory>
#include <string>

namespace VKF {
class AVKF_Library;
class IReadingCancelProtocol;
} // namespace VKF

namespace MIREL {

class RZVKFDataHolder;

// Base of the document readers. A reader lives for one load: it fills the data
// holder's VKF tree from a file. The data holder, library and cancel protocol
// belong to the caller; the visitor belongs to the reader.
class ARZReader {
public:
    ARZReader() = default;
    ARZReader(RZVKFDataHolder* dataHolder, VKF::IReadingCancelProtocol* cancel, VKF::AVKF_Library* library);
    ARZReader(const ARZReader&) = delete;
    ARZReader& operator=(const ARZReader&) = delete;
    virtual ~ARZReader();

    virtual const char* GetName() const = 0;
    virtual void Setup(RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                       std::unique_ptr<VKF::AVKF_Visitor> visitor);
    virtual void SetDataHolder(RZVKFDataHolder* dataHolder) { dataHolder_ = dataHolder; }
    virtual void SetCancelProtocol(VKF::IReadingCancelProtocol* cancel) { cancel_ = cancel; }
    virtual void SetLibrary(VKF::AVKF_Library* library) { library_ = library; }
    virtual void SetVisitor(std::unique_ptr<VKF::AVKF_Visitor> visitor);
    // A given data holder or library replaces the reader's own.
    virtual bool Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                      bool infoOnly) = 0;
    virtual bool Load(const std::string& path, bool infoOnly);

    bool IsReadingCancelled() const;

protected:
    RZVKFDataHolder* GetDataHolder() const { return dataHolder_; }
    VKF::AVKF_Library* GetLibrary() const { return library_; }
    VKF::AVKF_Visitor* GetVisitor() const { return visitor_.get(); }
    VKF::IReadingCancelProtocol* GetCancelProtocol() const { return cancel_; }

private:
    RZVKFDataHolder* dataHolder_ = nullptr;
    VKF::AVKF_Library* library_ = nullptr;
    std::unique_ptr<VKF::AVKF_Visitor> visitor_;
    VKF::IReadingCancelProtocol* cancel_ = nullptr;
};

} // namespace MIREL
