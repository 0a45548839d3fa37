#pragma once

#include "base/lua/ScriptClass.h"

#include <memory>

namespace HDF {
class Scan;
}

namespace Lua {

// Script class "Scan": a scan document that a script reads from a file. A
// fresh object holds a new, empty document.
class Scan : public WrapperBase {
public:
    static constexpr char className[] = "Scan";
    static const Method<Scan> methods[];

    explicit Scan(lua_State* L);
    ~Scan() override;

    bool IsValid() override;

    // Both read the file into a new document, which replaces the held one
    // only when the whole file was read: a broken file leaves the held
    // document as it was.
    int ReadHdfFile(lua_State* L);
    int ReadScanFile(lua_State* L);
    int GetMetaData(lua_State* L);

    // The held document; null only after SetDocument(nullptr).
    const std::shared_ptr<HDF::Scan>& GetDocument() const { return document_; }
    void SetDocument(std::shared_ptr<HDF::Scan> document) { document_ = std::move(document); }

private:
    std::shared_ptr<HDF::Scan> document_;
};

} // namespace Lua
