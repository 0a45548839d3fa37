/*
 * Checks MirelScan on rebar-scanner files, most of which WriteVkf builds on the spot. WriteVkf
 * uses a kernel of its own, while the global environment prepares the shared Mr50Kernel instance
 * before the first test runs. Folder supplies a temporary project for the files. Changes are also
 * verified outside the scan object that made them: by comparing files, by dumping them with the
 * command-line tool, or by reading them through a fresh scan.
 */
#include "base/project/MirelScan.h"
#include "base/project/LocalProject.h"
#include "base/project/Mr50Kernel.h"
#include "base/project/PathText.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "tests/base/project/ProjectTrees.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <fstream>
#include <memory>

// Rebar-scanner files in project folders, read and written through the one
// kernel; the files are made with the directory builders of each scan kind.
namespace {
namespace fs = std::filesystem;
using ProjectTrees::InfoText;
using ProjectTrees::W;
using VkfTest::RunProgram;

// The program makes the kernel's default modules at start; so do the tests.
class KernelEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Mr50Kernel::Instance().CreateDefaultModules(); }
};
// The variable exists so that the call runs during static initialization, ahead of the tests.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may do so.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new KernelEnvironment);

// Writes an empty document of a scan kind with a serial number and a
// recording date.
void WriteVkf(const fs::path& path, std::uint32_t kind, const std::string& serial, int day) {
    // A separate kernel keeps the building of a file apart from the shared instance.
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    VKF::VKF_Dir* root = kernel.GetDataHolder()->GetDirectory();
    VKF::VKF_Library* library = kernel.GetLibrary();
    std::unique_ptr<MIREL::RZDirBuilderGeneric> builder;
    // Any kind other than 4 and 5 gives a block scan; the tests pass 6 for it.
    if (kind == 4)
        builder = std::make_unique<MIREL::RZDirBuilderImagescan>(root, library);
    else if (kind == 5)
        builder = std::make_unique<MIREL::RZDirBuilderQuickScan>(root, library);
    else
        builder = std::make_unique<MIREL::RZDirBuilderBlockScan>(root, library);
    // A failed ASSERT leaves only this function: the calling test goes on and then fails on the
    // file that was not written.
    ASSERT_TRUE(builder->Build());
    auto serialTag = std::make_unique<VKF::XT_DEVICE_SERIALNUM>();
    serialTag->SetText(serial);
    // The tree takes over the tag, so serialTag is empty after this line.
    root->InsertNode(std::move(serialTag), true);
    auto date = std::make_unique<VKF::XT_DATETIME>();
    // Only the day varies between files; the tests expect the rest as 2011-03 and 09:26:53.
    date->SetDateTime(2011, 3, day, 9, 26, 53);
    root->InsertNode(std::move(date), true);
    ASSERT_TRUE(MIREL::RZWriterVKF(kernel.GetDataHolder()).Write(path.string()));
}

struct Folder {
    Folder() {
        // The project information has to be on the disk before the LocalProject is made for that
        // folder.
        ProjectTrees::Write(temp.Path(), {{"Projects/PRJ_Bridge/ProjectInfo.jpr", InfoText("Bridge")}});
        project = std::make_shared<LocalProject>(nullptr, W(temp.Path("Projects/PRJ_Bridge")));
    }
    fs::path Path(const std::string& name) const { return temp.Path("Projects/PRJ_Bridge") / name; }
    // Declared before project, so the project is destroyed first and the folder after it.
    KdTest::TempFolder temp;
    std::shared_ptr<LocalProject> project;
};

// The type numbers do not follow the kind numbers: 5 gives 1, 4 gives 2 and 6 gives 3. The file
// names are no help either, since RS_7 and RS_9 begin alike and have different types.
TEST(MirelScan, TheKindInTheFileDecidesTheScanType) {
    const struct {
        const char* file;
        std::uint32_t kind;
        int type;
    } cases[] = {{"RS_7.vkf", 5, 1}, {"RQ_8.vkf", 4, 2}, {"RS_9.vkf", 6, 3}};
    Folder folder;
    for (const auto& c : cases) {
        WriteVkf(folder.Path(c.file), c.kind, "O-4711", 18);
        MirelScan scan(c.file, folder.project.get(), wxDateTime());
        // This has to come before GetType: for RS_7 the name alone gives type 2, and only reading
        // the file makes it 1.
        EXPECT_EQ(scan.GetDateTime(), wxDateTime(18, wxDateTime::Mar, 2011, 9, 26, 53)) << c.file;
        EXPECT_EQ(scan.GetType(), c.type) << c.file;
        EXPECT_EQ(scan.GetKind(), 2) << c.file;
        EXPECT_EQ(scan.GetSerialNumber(), "O-4711") << c.file;
        // There is no scan number to report for these files, and -1 says so, unlike the 0 of an
        // unread LocalScan.
        EXPECT_EQ(scan.GetScanNumber(), -1) << c.file;
        EXPECT_FALSE(scan.IsEditable()) << c.file;
        EXPECT_EQ(scan.GetExportName(), c.file);
    }
}

TEST(MirelScan, AFileTheKernelCannotLoadChangesNothing) {
    Folder folder;
    // The temporary stream closes at the end of the statement, so the five bytes are on the disk
    // before the scan looks at them.
    std::ofstream(folder.Path("RS_7.vkf"), std::ios::binary) << "TALVO";
    MirelScan scan("RS_7.vkf", folder.project.get(), wxDateTime());
    // With false the comment stays in memory. The failed load and the failed write below must not
    // clear it, and ReadComment falls back to it.
    scan.SetComment("kept", false);
    EXPECT_FALSE(scan.GetDateTime().IsValid());
    EXPECT_EQ(scan.GetType(), 2) << "from the file name";
    EXPECT_FALSE(scan.GetIcon().IsOk());
    EXPECT_FALSE(scan.WriteComment("new"));
    EXPECT_EQ(scan.ReadComment(), "kept");
    EXPECT_FALSE(scan.WriteProjectInfo(folder.project->GetInfo()));
    EXPECT_FALSE(scan.StoreAudioCommentInHDF());
    // Each refused write has to leave the file as it was, byte for byte.
    std::ifstream stream(folder.Path("RS_7.vkf"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "TALVO");
}

// Unlike a LocalScan, a MirelScan stores no display name. The space in "Beam 3" becomes an
// underscore, GetName returns the file's base name, and the content stays the same.
TEST(MirelScan, RenamingChangesTheFileNameOnly) {
    Folder folder;
    WriteVkf(folder.Path("RS_7.vkf"), 5, "O-1", 3);
    WriteVkf(folder.Path("Taken.vkf"), 5, "O-2", 4);
    // Copied before the rename, to have something to compare the renamed file with.
    fs::copy_file(folder.Path("RS_7.vkf"), folder.temp.Path("original.vkf"));
    MirelScan scan("RS_7.vkf", folder.project.get(), wxDateTime());

    EXPECT_TRUE(scan.Rename("Beam 3"));
    EXPECT_EQ(scan.GetFileName(), "Beam_3.vkf");
    EXPECT_EQ(scan.GetName(), "Beam_3");
    EXPECT_EQ(
        RunProgram({"cmp", folder.Path("Beam_3.vkf").string(), folder.temp.Path("original.vkf").string()}),
        0);

    // The scan's own file must not count as taken, or this would end as Beam_3_1.vkf.
    EXPECT_TRUE(scan.Rename("Beam_3")) << "the current name";
    EXPECT_EQ(scan.GetFileName(), "Beam_3.vkf");
    // Taken.vkf belongs to another scan, so the new name gets the first free number, _1.
    EXPECT_TRUE(scan.Rename("Taken"));
    EXPECT_EQ(scan.GetFileName(), "Taken_1.vkf");
    // An empty name is refused and the file stays where it is, whereas a LocalScan goes back to
    // its device name.
    EXPECT_FALSE(scan.Rename("")) << "no name";
    EXPECT_EQ(scan.GetFileName(), "Taken_1.vkf");
    EXPECT_TRUE(fs::exists(folder.Path("Taken_1.vkf")));
}

TEST(MirelScan, ProjectInformationGoesIntoTheFile) {
    Folder folder;
    WriteVkf(folder.Path("RS_7.vkf"), 4, "O-1", 3);
    const fs::path before = folder.temp.Path("before.vkf");
    // The copy has to be made before WriteProjectInfo, because the script compares the file's two
    // states.
    fs::copy_file(folder.Path("RS_7.vkf"), before);
    ProjectInfo info;
    info.SetProjectname("Bridge 7");
    info.SetObject(wxString::FromUTF8("Pier \xC3\x9C"));
    info.SetOperator("Jane");
    info.SetCustomer("ACME");
    // Set to show that not every field is copied: this text is not among the values handed to the
    // script.
    info.SetLocation("not copied");
    MirelScan scan("RS_7.vkf", folder.project.get(), wxDateTime());
    ASSERT_TRUE(scan.WriteProjectInfo(info));

    const std::string xml = folder.temp.Path("after.xml").string();
    ASSERT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf2xml", folder.Path("RS_7.vkf").string(), xml}), 0);
    // The values follow the script's order, object, operator, customer and project name, which is
    // not the order in which they are set above.
    EXPECT_EQ(
        RunProgram({KD_PYTHON, KdTest::SourcePath("tests/rebar/core/check_write_info.py"), before.string(),
                    folder.Path("RS_7.vkf").string(), xml, "Pier \xC3\x9C", "Jane", "ACME", "Bridge 7"}),
        0);
}

TEST(MirelScan, ProjectsListRebarScannerFilesAndKdToolPrintsThem) {
    Folder folder;
    WriteVkf(folder.Path("RS_7.vkf"), 5, "O-77", 9);
    // The flag is global, so it is set for this one listing and put back at once; otherwise later
    // tests would list these files too.
    ListMirelScans = true;
    folder.project->LoadScans(nullptr);
    ListMirelScans = false;
    ASSERT_EQ(folder.project->GetRebarScanCount(), 1u);
    // Being counted is not enough: the entry has to be a MirelScan for the file to be read as one.
    EXPECT_NE(dynamic_cast<MirelScan*>(folder.project->GetScanAt(0).get()), nullptr);

    // Added after the listing above and meant for the tool only: a project with damaged
    // information has to be reported, not left out.
    ProjectTrees::Write(folder.temp.Path(), {{"Projects/PRJ_Bad/ProjectInfo.jpr", "damaged"}});

    const std::string json = folder.temp.Path("projects.json").string();
    // The tool is expected to succeed even though one project is damaged; the damage shows in its
    // output.
    ASSERT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "projects", folder.temp.Path().string()}, json), 0);
    Json::Value out;
    std::ifstream stream(json);
    ASSERT_TRUE(Json::Reader().parse(stream, out));
    // One bad project is enough to make the overall flag false.
    EXPECT_FALSE(out["projectInfosValid"].asBool());
    ASSERT_EQ(out["projects"].size(), 2u);
    // The order is by folder name, so PRJ_Bad comes before PRJ_Bridge.
    const Json::Value& bad = out["projects"][0];
    EXPECT_EQ(bad["folder"].asString(), "PRJ_Bad");
    EXPECT_FALSE(bad["infoValid"].asBool());
    const Json::Value& bridge = out["projects"][1];
    EXPECT_EQ(bridge["name"].asString(), "Bridge");
    EXPECT_TRUE(bridge["valid"].asBool());
    EXPECT_EQ(bridge["rebarScans"].asInt(), 1);
    ASSERT_EQ(bridge["scans"].size(), 1u);
    EXPECT_EQ(bridge["scans"][0]["file"].asString(), "RS_7.vkf");
    EXPECT_EQ(bridge["scans"][0]["serialNumber"].asString(), "O-77");
    EXPECT_EQ(bridge["scans"][0]["date"].asString(), "2011-03-09 09:26:53");
    EXPECT_EQ(bridge["scans"][0]["type"].asInt(), 1);
    // Without a folder to search, the tool has to report failure through its exit code.
    EXPECT_NE(RunProgram({KdTest::BuildPath(KD_TOOL), "projects"}, json), 0);
}

// Covers both file types, BAR files from a script and VKF files from WriteVkf, and expects equal
// types for equal kinds: 2 for image.BAR and RS_4.vkf, 1 for quick.BAR and RS_5.vkf. The VKF
// documents are empty, yet they too have to give a thumbnail.
TEST(MirelScan, GeneratedFilesGiveKindDateAndA48By48Thumbnail) {
    Folder folder;
    ASSERT_EQ(
        RunProgram({KD_PYTHON, KdTest::SourcePath("tools/make_bar.py"), folder.temp.Path("bar").string()}),
        0);
    fs::copy_file(folder.temp.Path("bar/image.BAR"), folder.Path("image.BAR"));
    fs::copy_file(folder.temp.Path("bar/quick.BAR"), folder.Path("quick.BAR"));
    WriteVkf(folder.Path("RS_4.vkf"), 4, "O-4", 4);
    WriteVkf(folder.Path("RS_5.vkf"), 5, "O-5", 5);
    WriteVkf(folder.Path("RS_6.vkf"), 6, "O-6", 6);
    const struct {
        const char* file;
        int type;
    } cases[] = {{"image.BAR", 2}, {"quick.BAR", 1}, {"RS_4.vkf", 2}, {"RS_5.vkf", 1}, {"RS_6.vkf", 3}};
    for (const auto& c : cases) {
        MirelScan scan(c.file, folder.project.get(), wxDateTime());
        // The getters read the file's information first; the type stays as
        // the name gave it until then.
        EXPECT_TRUE(scan.GetDateTime().IsValid()) << c.file;
        EXPECT_EQ(scan.GetType(), c.type) << c.file;
        const Icon& icon = scan.GetIcon();
        // ASSERT, because the size of an icon that is not Ok must not be asked for.
        ASSERT_TRUE(icon.IsOk()) << c.file;
        EXPECT_EQ(icon.GetWidth(), 48) << c.file;
        EXPECT_EQ(icon.GetHeight(), 48) << c.file;
    }
}

TEST(MirelScan, ACommentWrittenIsReadBackAndStoredInTheFile) {
    Folder folder;
    WriteVkf(folder.Path("RS_7.vkf"), 4, "O-1", 3);
    const wxString text = wxString::FromUTF8("Deck 2, Feld \xC3\xBC");
    {
        // The inner block ends this scan before the next one is made, so the text can only come
        // back from the file and not from the object that wrote it.
        MirelScan scan("RS_7.vkf", folder.project.get(), wxDateTime());
        EXPECT_EQ(scan.ReadComment(), "");
        ASSERT_TRUE(scan.WriteComment(text));
    }
    MirelScan again("RS_7.vkf", folder.project.get(), wxDateTime());
    // No ReadComment has been called on this object yet, so GetComment has to load the text by
    // itself.
    EXPECT_EQ(again.GetComment(), text) << "read with the information";
    EXPECT_EQ(again.ReadComment(), text);

    const std::string xml = folder.temp.Path("comment.xml").string();
    ASSERT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf2xml", folder.Path("RS_7.vkf").string(), xml}), 0);
    std::ifstream stream(xml, std::ios::binary);
    const std::string dump(std::istreambuf_iterator<char>(stream), {});
    // The dump is searched for the UTF-8 bytes of the text, which shows that the umlaut was stored
    // intact and not merely restored on reading.
    EXPECT_NE(dump.find("Deck 2, Feld \xC3\xBC"), std::string::npos);
}

} // namespace
