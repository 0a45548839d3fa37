#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/InputFile.h"

#include "rebar/core/RZKernel.h"
#include "rebar/core/RZVKFReaderWriter.h"
#include "rebar/xml/RZWriterXML.h"

#include <clocale>
#include <iostream>

// Dumps a rebar-scanner file as XML. The file is read through the kernel's
// reader-writer, so the older formats (".BAR", ".BST", ".RD", ".XRD",
// ".SRD") are dumped as the documents the kernel makes of them.
namespace {
int Run(const KdTool::Arguments& arguments) {
    if (arguments.size() != 2) {
        std::cerr << "usage: kd-tool vkf2xml IN OUT.xml\n";
        return 2;
    }
    KdTool::RequireRegularFile(arguments[0]);
    // The user's locale, as the GUI program runs under it: a dump under a
    // comma-decimal locale shows that the readers do not depend on it.
    std::setlocale(LC_ALL, "");
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    MIREL::RZVKFReaderWriter* readerWriter = kernel.GetReaderWriter();
    if (!readerWriter || !kernel.GetDataHolder() || !readerWriter->Load(arguments[0].c_str(), false)) {
        std::cerr << "vkf2xml: cannot read the rebar-scanner file " << arguments[0] << "\n";
        return 1;
    }
    MIREL::RZWriterXML writer(kernel.GetDataHolder());
    if (!writer.Write(arguments[1])) {
        std::cerr << "vkf2xml: cannot write the XML file " << arguments[1] << "\n";
        return 1;
    }
    return 0;
}

const KdTool::Command::Registration registration{
    "vkf2xml", {"IN OUT.xml", "dumps a rebar-scanner file (VKF or an older format) as XML", Run}};
} // namespace
