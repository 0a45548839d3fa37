/*
 * Moves a test kernel's document to and from a VKF file and turns files and bytes into text that
 * tests can search. Saving and loading use the same holder, while the dump comes from a separate
 * Python script and so checks a file without the C++ reader.
 */
#include "tests/rebar/adapters/AdapterFixture.h"

#include "rebar/vkf/RZReaderVKF.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

namespace AdapterTest {

bool SaveDocument(DocumentKernel& kernel, const std::string& path) {
    return MIREL::RZWriterVKF(kernel.holder.get()).Write(path);
}

bool LoadDocument(DocumentKernel& kernel, const std::string& path) {
    return MIREL::RZReaderVKF(kernel.holder.get(), nullptr, kernel.library.get()).Load(path, false);
}

std::string DumpWithPython(const std::string& path, const std::string& dumpPath) {
    if (VkfTest::RunProgram({KD_PYTHON, KdTest::SourcePath("tools/vkf_dump.py"), path}, dumpPath) != 0) {
        return {};
    }
    const VkfTest::Bytes bytes = VkfTest::ReadFileBytes(dumpPath);
    return std::string(bytes.begin(), bytes.end());
}

std::string Hex(const std::uint8_t* data, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        // The high half of the byte comes first, so 0xC3 gives "c3".
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

} // namespace AdapterTest
