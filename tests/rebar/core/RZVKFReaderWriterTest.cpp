/*
 * Checks how the reader/writer chooses a reader or writer from the file name, what a failed load
 * leaves in the kernel, and that Save needs a successful Load first. Each test builds its own
 * ReaderWriter fixture: a temporary folder with one generated scan, and a kernel whose BAR reader
 * is a fake. Tests load that scan directly or copy it under another name, so the name varies while
 * the content stays valid. The fake reports through a list shared by the whole file, which the
 * fixture empties as it is built.
 */
#include "rebar/core/RZVKFReaderWriter.h"
#include "rebar/vkf/ARZReader.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "tests/rebar/core/KernelFakes.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/ScopeGuards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using KernelTest::TestKernel;
using VkfTest::TempFolder;

std::vector<std::string> loadedByFake;

// Stands in for a legacy-format reader: remembers the path and fails.
class FakeLegacyReader : public MIREL::ARZReader {
public:
    using ARZReader::ARZReader;
    const char* GetName() const override { return "Reader.Fake"; }
    bool Read(const std::string& path, MIREL::RZVKFDataHolder*, VKF::AVKF_Library*, bool) override {
        // Load returns false both when this reader fails and when no reader is found; the recorded
        // path tells the two apart.
        loadedByFake.push_back(path);
        return false;
    }
};

std::unique_ptr<MIREL::ARZReader> CreateFakeReader(MIREL::RZVKFDataHolder* holder,
                                                   VKF::IReadingCancelProtocol* cancel,
                                                   VKF::AVKF_Library* library) {
    return std::make_unique<FakeLegacyReader>(holder, cancel, library);
}

struct ReaderWriter {
    ReaderWriter() {
        kernel.CreateDefaultModules();
        kernel.SetStateListener(&listener);
        rw = kernel.GetReaderWriter();
        // The key is upper case and the load table reaches it with "c.Bar", so the lookup must
        // ignore the case of the extension.
        rw->SetReader("BAR", CreateFakeReader);
        vkf = folder.Path("a.vkf");
        KernelTest::WriteScanFile(vkf, 4);
        loadedByFake.clear();
    }
    std::string Copy(const std::string& name) {
        const std::string path = folder.Path(name);
        std::filesystem::copy_file(vkf, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // Members are destroyed in reverse order: the kernel goes first, while the listener it was
    // given and the folder still exist.
    TempFolder folder;
    KernelTest::TraceRecorder listener;
    TestKernel kernel;
    MIREL::RZVKFReaderWriter* rw = nullptr;
    std::string vkf;
};

struct LoadCase {
    const char* behaviour;
    std::string path; // relative names are made in the test folder as copies of a VKF file
    bool relative;
    bool loads;
    bool reachesLegacyReader;
};

// In "dir.vkf/file" the last dot belongs to the folder; taking what follows it as the extension
// would give "vkf/file".
const LoadCase kLoadCases[] = {
    {"upper-case extension loads", "b.VKF", true, true, false},
    {"four characters fail before the extension", "b.rd", false, false, false},
    {"mixed-case Bar selects the BAR reader", "c.Bar", true, false, true},
    {"legacy reader not installed fails", "d.srd", true, false, false},
    {"unknown extension fails", "e.txt", true, false, false},
    {"no dot fails", "nodot", true, false, false},
    {"a dot in a folder name is no extension", "dir.vkf/file", true, false, false},
};

TEST(RZVKFReaderWriter, LoadPicksTheReaderByExtension) {
    for (const auto& c : kLoadCases) {
        ReaderWriter r;
        std::string path = c.path;
        if (c.relative) {
            // copy_file does not create folders, so the nested case needs its folder first. The
            // name is fixed here: a nested path in another folder needs its own.
            if (c.path.find('/') != std::string::npos) {
                std::filesystem::create_directory(r.folder.Path("dir.vkf"));
            }
            path = r.Copy(c.path);
        }
        EXPECT_EQ(r.rw->Load(path.c_str(), false), c.loads) << c.behaviour;
        EXPECT_EQ(!loadedByFake.empty(), c.reachesLegacyReader) << c.behaviour;
    }
}

TEST(RZVKFReaderWriter, FiveCharacterNameLoads) {
    ReaderWriter r;
    // Changing the working folder lets Load get the bare name, five characters in all, one more
    // than the "b.rd" that fails. The guard is declared after r, so it ends before the temporary
    // folder goes.
    const KdTest::ScopedWorkingFolder working(r.folder.Path());
    EXPECT_TRUE(r.rw->Load("a.vkf", false));
}

TEST(RZVKFReaderWriter, NullPathFails) {
    ReaderWriter r;
    EXPECT_FALSE(r.rw->Load(nullptr, false));
}

TEST(RZVKFReaderWriter, FailedThreadedLoadEmptiesTheDocumentAndPostsFailed) {
    ReaderWriter r;
    r.kernel.LoadFile(r.vkf.c_str(), false);
    // Without nodes from the first load, the count of 0 at the end would prove nothing.
    ASSERT_GT(r.kernel.GetDataHolder()->GetNodeCount(), 0u);
    // Drops the events of the good load, since the whole trace of the failing one is compared.
    r.listener.trace.clear();
    const std::string unknown = r.Copy("scan.xyz");
    r.kernel.LoadFile(unknown.c_str(), false);
    EXPECT_EQ(r.listener.trace,
              KernelTest::Trace("exit 11, exit 10, exit 7, T7, exit 4, T4, exit 3, enter 2, enter 3"));
    EXPECT_EQ(r.kernel.GetDataHolder()->GetNodeCount(), 0u);
    EXPECT_FALSE(r.rw->HasLastLoadSucceeded());
}

struct SaveCase {
    const char* behaviour;
    std::string name;
    std::string written; // empty: nothing is written
    bool xml;
};

const SaveCase kSaveCases[] = {
    {"vkf is written as named", "out.vkf", "out.vkf", false},
    {"no writer for txt: the same name with VKF", "out.txt", "out.VKF", false},
    {"xml writes the dump", "out.Xml", "out.Xml", true},
    {"no dot saves nothing", "outnodot", "", false},
};

TEST(RZVKFReaderWriter, SavePicksTheWriterByExtension) {
    for (const auto& c : kSaveCases) {
        ReaderWriter r;
        ASSERT_TRUE(r.rw->Load(r.vkf.c_str(), false));
        const std::string path = r.folder.Path(c.name);
        EXPECT_EQ(r.rw->Save(path), !c.written.empty()) << c.behaviour;
        if (c.written.empty()) {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.behaviour;
            continue;
        }
        const auto bytes = VkfTest::ReadFileBytes(r.folder.Path(c.written));
        // Guards the five-byte prefix taken next, the length of "<?xml".
        ASSERT_GT(bytes.size(), 5u) << c.behaviour;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5) == "<?xml", c.xml) << c.behaviour;
        if (!c.xml) {
            // Saving an unchanged document must reproduce the loaded file byte for byte, also
            // under the replaced extension.
            EXPECT_EQ(bytes, VkfTest::ReadFileBytes(r.vkf)) << c.behaviour;
        }
    }
}

TEST(RZVKFReaderWriter, NothingIsSavedBeforeALoadSucceeded) {
    ReaderWriter r;
    EXPECT_FALSE(r.rw->Save(r.folder.Path("out.vkf")));
    EXPECT_FALSE(std::filesystem::exists(r.folder.Path("out.vkf")));
    // A failed load must leave Save refusing, just as before any load.
    EXPECT_FALSE(r.rw->Load(r.folder.Path("missing.vkf").c_str(), false));
    EXPECT_FALSE(r.rw->Save(r.folder.Path("out.vkf")));
}

TEST(RZVKFReaderWriter, NamesAndDefaults) {
    ReaderWriter r;
    EXPECT_STREQ(r.rw->GetName(), "ReaderWriter");
    EXPECT_STREQ(r.rw->GetDefaultExtension(), "VKF");
}

} // namespace
