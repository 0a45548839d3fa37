#include "rebar/xml/RZWriterXML.h"

#include "common/AtomicFile.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/xml/TXMLConverterSimple.h"
#include "rebar/xml/XML_Visitor.h"

namespace MIREL {

RZWriterXML::~RZWriterXML() = default;

VKF::AGenXMLConverter& RZWriterXML::Converter() {
    if (!converter_) {
        converter_ = std::make_unique<VKF::TXMLConverterSimple>();
    }
    return *converter_;
}

bool RZWriterXML::Write(const std::string& path, RZVKFDataHolder* dataHolder) {
    if (!dataHolder) {
        return false;
    }
    AtomicFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    // A visitor is bound to the file it was made on, so each write makes its
    // own on the new file.
    VKF::XML_Visitor visitor(file.Stream(), &Converter());
    std::string declaration = "<?xml version=\"1.0\" ";
    if (const char* encoding = Converter().GetEncoding()) {
        declaration += "encoding=\"" + std::string(encoding) + "\"";
    }
    declaration += "?>\r\n";
    const bool declared = std::fputs(declaration.c_str(), file.Stream()) >= 0;
    visitor.WriteHeader();
    VKF::WriteChain(&visitor, dataHolder->GetDirectory());
    visitor.EndStream();
    const bool written = declared && visitor.IsComplete() && !visitor.HasErrors();
    return written && file.Commit();
}

void RZWriterXML::CreateVisitor(std::FILE* file) {
    if (!GetVisitor()) {
        SetVisitor(std::make_unique<VKF::XML_Visitor>(file, &Converter()));
    }
}

void RZWriterXML::DeleteVisitor() { SetVisitor(nullptr); }

} // namespace MIREL
