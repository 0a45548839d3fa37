#pragma once

#include "rebar/vkf/ARZWriter.h"
#include "rebar/xml/AGenXMLConverter.h"

#include <memory>

namespace MIREL {

// Writes the data holder's document as a readable XML dump. Nothing reads
// the dump back. The file is replaced only when the whole dump was written.
class RZWriterXML : public ARZWriter {
public:
    using ARZWriter::ARZWriter;
    ~RZWriterXML() override;

    const char* GetName() const override { return "Writer.XML"; }
    bool Write(const std::string& path, RZVKFDataHolder* dataHolder) override;
    bool Write(const std::string& path) override { return Write(path, GetDataHolder()); }
    void CreateVisitor(std::FILE* file) override;
    void DeleteVisitor() override;

private:
    VKF::AGenXMLConverter& Converter();

    std::unique_ptr<VKF::AGenXMLConverter> converter_;
};

} // namespace MIREL
