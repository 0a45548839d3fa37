#pragma once

#include "rebar/factory/VKF_Library.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "tests/rebar/kernel/FakeKernel.h"

#include <memory>
#include <string>

namespace AdapterTest {

// A kernel that holds a document and the library, which is all an adapter
// asks of it.
class DocumentKernel : public KernelTest::FakeKernel {
public:
    MIREL::RZVKFDataHolder* GetDataHolder() const override { return holder.get(); }
    VKF::VKF_Library* GetLibrary() const override { return library.get(); }

    std::unique_ptr<MIREL::RZVKFDataHolder> holder = std::make_unique<MIREL::RZVKFDataHolder>();
    std::unique_ptr<VKF::VKF_Library> library = std::make_unique<VKF::VKF_Library>();
};

// Saves the kernel's document and reads it back into it with the VKF
// reader and writer of the library.
bool SaveDocument(DocumentKernel& kernel, const std::string& path);
bool LoadDocument(DocumentKernel& kernel, const std::string& path);
// What tools/vkf_dump.py prints for a file (kept at dumpPath); empty when
// it refused the file.
std::string DumpWithPython(const std::string& path, const std::string& dumpPath);
// Lowercase hexadecimal of bytes, as the dump shows UNDEFINED values.
std::string Hex(const std::uint8_t* data, std::size_t size);

} // namespace AdapterTest
