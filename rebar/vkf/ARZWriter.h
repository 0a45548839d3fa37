#pragma once

#include "rebar/vkf/AVKF_Visitor.h"

#include <cstdio>
#include <memory>
#include <string>

namespace MIREL {

class RZVKFDataHolder;

// Base of the document writers. The data holder belongs to the caller; the
// visitor belongs to the writer. Each writer knows its own file format.
class ARZWriter {
public:
    ARZWriter() = default;
    explicit ARZWriter(RZVKFDataHolder* dataHolder) : dataHolder_(dataHolder) {}
    ARZWriter(RZVKFDataHolder* dataHolder, std::unique_ptr<VKF::AVKF_Visitor> visitor);
    ARZWriter(const ARZWriter&) = delete;
    ARZWriter& operator=(const ARZWriter&) = delete;
    virtual ~ARZWriter();

    virtual const char* GetName() const = 0;
    virtual void Setup(RZVKFDataHolder* dataHolder, std::unique_ptr<VKF::AVKF_Visitor> visitor);
    virtual void SetDataHolder(RZVKFDataHolder* dataHolder) { dataHolder_ = dataHolder; }
    virtual void SetVisitor(std::unique_ptr<VKF::AVKF_Visitor> visitor);
    virtual bool Write(const std::string& path, RZVKFDataHolder* dataHolder) = 0;
    virtual bool Write(const std::string& path) = 0;
    // A visitor of the writer's format on an open file, when it has none.
    virtual void CreateVisitor(std::FILE* file) = 0;
    virtual void DeleteVisitor() = 0;

    RZVKFDataHolder* GetDataHolder() const { return dataHolder_; }
    VKF::AVKF_Visitor* GetVisitor() const { return visitor_.get(); }

protected:
    std::unique_ptr<VKF::AVKF_Visitor> TakeVisitor() { return std::move(visitor_); }

private:
    RZVKFDataHolder* dataHolder_ = nullptr;
    std::unique_ptr<VKF::AVKF_Visitor> visitor_;
};

} // namespace MIREL
