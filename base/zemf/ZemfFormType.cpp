#include "base/zemf/ZemfFormType.h"

#include "base/scan/FileExceptions.h"

namespace HDF {

ZemfFormType ZemfFormType::Read(ZemfInput& input, std::string_view expected) {
    char type[4];
    input.Read(std::as_writable_bytes(std::span(type)));
    if (std::string_view(type, sizeof type) != expected)
        throw InvalidScannerFileException("Form type \"" + std::string(expected) + "\" expected at offset " +
                                          std::to_string(input.Position() - sizeof type));
    return {input.Position()};
}

} // namespace HDF
