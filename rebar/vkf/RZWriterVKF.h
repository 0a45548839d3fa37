#pragma once

#include "rebar/vkf/ARZWriter.h"

namespace MIREL {

// Writes the data holder's document as a VKF file ("II" byte order). The
// file is replaced only when the whole document was written without error.
class RZWriterVKF : public ARZWriter {
public:
    using ARZWriter::ARZWriter;

    const char* GetName() const override { return "Writer.VKF"; }
    bool Write(const std::string& path, RZVKFDataHolder* dataHolder) override;
    bool Write(const std::string& path) override { return Write(path, GetDataHolder()); }
    void CreateVisitor(std::FILE* file) override;
    void DeleteVisitor() override;
};

} // namespace MIREL
