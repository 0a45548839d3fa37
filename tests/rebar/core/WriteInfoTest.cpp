/*
 * Tests a record of four texts, first on its own and then as the input that WriteInfo puts into an
 * existing scan file. The record keeps UTF-8 and converts to and from Latin-1 and UTF-16 at its
 * setters and getters. For the file tests, WriteScan builds a scan with a kernel of its own, and a
 * second kernel then rewrites or refuses it. The result is judged outside that kernel, by other
 * programs or by comparing bytes.
 */
#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/core/RZActiveInfo.h"
#include "rebar/core/RZKernel.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// The document information record and the kernel's WriteInfo, checked on
// the file with kd-tool vkf2xml and tools/vkf_dump.py (check_write_info.py).
namespace {

using VkfTest::RunProgram;
using VkfTest::TempFolder;

TEST(RZActiveInfo, ThreeLayersOverStoredUtf8) {
    MIREL::RZActiveInfo info;
    info.SetLocationLatin1("Z\xFCrich");
    EXPECT_EQ(info.GetLocation(), "Z\xC3\xBCrich");
    EXPECT_EQ(info.GetLocationW(), u"Zürich");
    info.SetOperatorW(u"Łódź");
    // Ł is U+0141, outside Latin-1, and becomes C5 81. The d is written as \x64 because a plain d
    // would be read as one more digit of \xB3.
    EXPECT_EQ(info.GetOperator(), "\xC5\x81\xC3\xB3\x64\xC5\xBA") << "wide text goes straight to UTF-8";
    EXPECT_EQ(info.GetOperatorW(), u"Łódź");
    info.SetCustomer("Kunde");
    info.SetProjectW(u"Br\u00FCcke");

    const std::string& location = info.GetLocationLatin1();
    const std::string& customer = info.GetCustomerLatin1();
    EXPECT_EQ(&location, &customer) << "one Latin-1 buffer";
    // The second Latin-1 getter overwrote the buffer that location refers to, so a caller must
    // copy one text before asking for the next.
    EXPECT_EQ(location, "Kunde");
    // The literal is split because in "\xFCcke" the c would be taken as a further hex digit.
    EXPECT_EQ(info.GetProjectLatin1(), "Br\xFC"
                                       "cke");

    info.Clear();
    for (const std::string* text :
         {&info.GetLocation(), &info.GetOperator(), &info.GetCustomer(), &info.GetProject()}) {
        EXPECT_EQ(*text, "");
    }
    EXPECT_EQ(info.GetLocationW(), u"");
}

// An MR50 image scan with a device serial number and a location.
void WriteScan(const std::string& path) {
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    VKF::VKF_Dir* root = kernel.GetDataHolder()->GetDirectory();
    // ASSERT_TRUE returns from this function only, and needs it to return void.
    ASSERT_TRUE(MIREL::RZDirBuilderImagescan(root, kernel.GetLibrary()).Build());
    auto serial = std::make_unique<VKF::XT_DEVICE_SERIALNUM>();
    serial->SetText("O-55555");
    root->InsertNode(std::move(serial), true);
    MIREL::RZXAGeneric adapter(&kernel);
    // The location is there to be replaced; the comment is not among the four texts and must
    // survive.
    adapter.SetLocation("old place");
    adapter.SetComment("keep me");
    ASSERT_TRUE(MIREL::RZWriterVKF(kernel.GetDataHolder()).Write(path));
}

TEST(RZKernelWriteInfo, WritesTheFourTextsAndKeepsTheRest) {
    TempFolder folder;
    const std::string before = folder.Path("before.vkf");
    const std::string after = folder.Path("after.vkf");
    WriteScan(before);
    // WriteInfo changes its file in place, so the original stays behind for the comparison.
    std::filesystem::copy_file(before, after);

    MIREL::RZActiveInfo info;
    info.SetLocationW(u"Łódź");
    info.SetOperatorLatin1("J\xF6rg");
    info.SetCustomer("ACME");
    info.SetProject("Bridge 7");
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    ASSERT_TRUE(kernel.WriteInfo(after.c_str(), &info));
    EXPECT_FALSE(kernel.IsLoaded()) << "closed again";

    const std::string xml = folder.Path("after.xml");
    ASSERT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf2xml", after, xml}), 0);
    // The expected texts follow the order location, operator, customer, project, and are the same
    // UTF-8 whichever setter supplied them.
    EXPECT_EQ(RunProgram({KD_PYTHON, KdTest::SourcePath("tests/rebar/core/check_write_info.py"), before,
                          after, xml, "Łódź", "Jörg", "ACME", "Bridge 7"}),
              0);
}

TEST(RZKernelWriteInfo, RefusesWithoutRecordOrReadableFile) {
    TempFolder folder;
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    MIREL::RZActiveInfo info;
    const std::string path = folder.Path("scan.vkf");
    WriteScan(path);
    EXPECT_FALSE(kernel.WriteInfo(path.c_str(), nullptr));
    const std::string missing = folder.Path("missing.vkf");
    EXPECT_FALSE(kernel.WriteInfo(missing.c_str(), &info));
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string broken = folder.Path("broken.vkf");
    VkfTest::WriteFileBytes(broken, {'I', 'I', 42, 0, 1});
    // Here the file exists but cannot be read as a scan; the byte comparison shows that the
    // refusal comes before any lasting write.
    EXPECT_FALSE(kernel.WriteInfo(broken.c_str(), &info));
    EXPECT_EQ(VkfTest::ReadFileBytes(broken), (VkfTest::Bytes{'I', 'I', 42, 0, 1})) << "left as it was";
}

} // namespace
