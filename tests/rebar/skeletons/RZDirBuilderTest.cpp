#include "rebar/factory/VKF_Library.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/RZReaderVKF.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

// The empty documents of the six scan kinds, written with our VKF writer,
// read back, dumped with kd-tool vkf2xml and checked by xmllint, by
// check_skeleton.py (which reads the file through tools/vkf_dump.py) and
// against the dumps kept in tests/data/rebar/skeletons (gzip-compressed).
// KD_UPDATE_GOLDEN=1 rewrites them.
namespace {

using VkfTest::RunProgram;
using VkfTest::TempFolder;

struct KindCase {
    std::uint32_t kind;
    std::function<std::unique_ptr<MIREL::RZDirBuilderGeneric>(VKF::VKF_Dir*, VKF::AVKF_Library*)> make;
};

template <typename Builder> auto Maker() {
    return [](VKF::VKF_Dir* directory, VKF::AVKF_Library* library) {
        return std::unique_ptr<MIREL::RZDirBuilderGeneric>(std::make_unique<Builder>(directory, library));
    };
}

const KindCase kKinds[] = {
    {1, Maker<MIREL::RZDirBuilderClassicImagescan>()}, {2, Maker<MIREL::RZDirBuilderClassicQuickScan>()},
    {4, Maker<MIREL::RZDirBuilderImagescan>()},        {5, Maker<MIREL::RZDirBuilderQuickScan>()},
    {6, Maker<MIREL::RZDirBuilderBlockScan>()},        {7, Maker<MIREL::RZDirBuilderClassicBlockScanTest>()},
};

TEST(DirBuilders, EveryKindsSkeletonSurvivesAFileAndDumpsAsKept) {
    TempFolder folder;
    const bool update = std::getenv("KD_UPDATE_GOLDEN") != nullptr;
    VKF::VKF_Library library;
    for (const auto& c : kKinds) {
        const std::string name = "skeleton-kind-" + std::to_string(c.kind);
        MIREL::RZVKFDataHolder built;
        ASSERT_TRUE(c.make(built.GetDirectory(), &library)->Build()) << name;
        const std::string vkf = folder.Path(name + ".vkf");
        ASSERT_TRUE(VkfTest::WriteDocument(built, vkf)) << name;
        MIREL::RZVKFDataHolder reloaded;
        ASSERT_TRUE(MIREL::RZReaderVKF(&reloaded, nullptr, &library).Load(vkf, false)) << name;
        EXPECT_EQ(reloaded.GetScanType(), c.kind) << name;
        const std::string copy = folder.Path(name + ".copy.vkf");
        ASSERT_TRUE(VkfTest::WriteDocument(reloaded, copy)) << name;
        EXPECT_TRUE(VkfTest::ReadFileBytes(copy) == VkfTest::ReadFileBytes(vkf)) << name;

        EXPECT_EQ(RunProgram({KD_PYTHON, KdTest::SourcePath("tests/rebar/skeletons/check_skeleton.py"), vkf,
                              std::to_string(c.kind)}),
                  0)
            << name;
        const std::string xml = folder.Path(name + ".xml");
        ASSERT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf2xml", copy, xml}), 0) << name;
        EXPECT_EQ(RunProgram({"xmllint", "--noout", xml}), 0) << name;
        const std::string golden = KdTest::SourcePath("tests/data/rebar/skeletons/") + name + ".xml.gz";
        if (update) {
            ASSERT_EQ(RunProgram({"gzip", "-9nc", xml}, golden), 0) << name;
        }
        const std::string expected = folder.Path(name + ".expected.xml");
        ASSERT_EQ(RunProgram({"gzip", "-dc", golden}, expected), 0) << name;
        EXPECT_TRUE(VkfTest::ReadFileBytes(xml) == VkfTest::ReadFileBytes(expected)) << name;
    }
}

TEST(DirBuilders, BuildingTwiceReplacesTheNodesAndKeepsOthers) {
    VKF::VKF_Library library;
    for (const auto& c : kKinds) {
        VKF::VKF_DirChain directory = VKF::MakeDirChain();
        auto stranger = std::make_unique<VKF::XT_DESCRIPTION>();
        stranger->SetText("kept");
        ASSERT_TRUE(directory->InsertNode(std::move(stranger), true));
        auto builder = c.make(directory.get(), &library);
        ASSERT_TRUE(builder->Build());
        const std::uint32_t nodes = directory->GetNodeCount();
        auto* location = dynamic_cast<VKF::XT_LOCATION*>(directory->GetSubFile(0)->FindNode(282));
        ASSERT_NE(location, nullptr);
        location->SetText("first build");

        ASSERT_TRUE(builder->Build());
        EXPECT_EQ(directory->GetNodeCount(), nodes) << c.kind;
        EXPECT_EQ(dynamic_cast<VKF::XT_DESCRIPTION*>(directory->FindNode(274))->GetText(), "kept");
        EXPECT_EQ(dynamic_cast<VKF::XT_LOCATION*>(directory->GetSubFile(0)->FindNode(282))->GetText(), "")
            << "slot 0 is built anew";
        EXPECT_EQ(dynamic_cast<VKF::XT_SCANTYPE*>(directory->FindNode(254))->GetValue(), c.kind);
    }
}

TEST(DirBuilders, WithoutATargetOrALibraryNothingIsBuilt) {
    VKF::VKF_Library library;
    VKF::VKF_DirChain directory = VKF::MakeDirChain();
    EXPECT_FALSE(MIREL::RZDirBuilderImagescan(nullptr, &library).Build());
    EXPECT_FALSE(MIREL::RZDirBuilderImagescan(directory.get(), nullptr).Build());
    EXPECT_EQ(directory->GetNodeCount(), 0u);

    // A directory given to Build becomes the target.
    MIREL::RZDirBuilderQuickScan builder(nullptr, &library);
    EXPECT_TRUE(builder.Build(directory.get()));
    EXPECT_EQ(dynamic_cast<VKF::XT_SCANTYPE*>(directory->FindNode(254))->GetValue(), 5u);
}

// A library that makes no nodes: the skeleton's nodes still count as failed
// insertions, the kind's own are left out.
class EmptyLibrary : public VKF::AVKF_Library {
public:
    std::unique_ptr<VKF::VKF_Node> CreateTag(std::uint32_t) override { return nullptr; }
    std::unique_ptr<VKF::ARAWDATA> CreateRawData(std::uint32_t, std::uint32_t) override { return nullptr; }
    std::unique_ptr<VKF::ARAWDATA> CreateOpaqueRawData(std::uint32_t, std::uint32_t) override {
        return nullptr;
    }
};

TEST(DirBuilders, NodesTheLibraryCannotMakeFailTheBuild) {
    EmptyLibrary library;
    VKF::VKF_DirChain directory = VKF::MakeDirChain();
    EXPECT_FALSE(MIREL::RZDirBuilderClassicImagescan(directory.get(), &library).Build());
    // Slot 0 still went in, an empty directory.
    ASSERT_NE(directory->GetSubFile(0), nullptr);
    EXPECT_EQ(directory->GetSubFile(0)->GetNodeCount(), 0u);
}

} // namespace
