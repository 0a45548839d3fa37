// The resource archive beside this test program (copied there by the build),
// archives of the test's own made by Python's zipfile, the popup menus.

#include "pc/wx/GuiHelpers.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/stream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using KdTest::TempFolder;

// Registers the handlers once for the whole suite, while each test gets its own temporary folder,
// so an archive made by one test is not seen by another.
class GuiHelpersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The file system object takes ownership of the handler. Without it, members inside a zip
        // archive could not be opened through wxFileSystem.
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        // Pictures are decoded by the registered image handlers; PNG and ICO are the two formats
        // these tests load.
        wxImage::AddHandler(new wxPNGHandler);
        wxImage::AddHandler(new wxICOHandler);
    }
    static void TearDownTestSuite() {
        // Deletes the handlers registered above, which is why the suite keeps no pointers to them.
        wxFileSystem::CleanUpHandlers();
        wxImage::CleanUpHandlers();
    }

    // A "resources.zip" with two copies of a 16x16 picture (one under a
    // capitalised extension) and a UTF-8 text, made by Python, in a folder
    // whose name holds characters that are special in URLs.
    wxString MakeArchive() {
        // In a wxFileSystem location '#' separates the archive from its member and %20 stands for
        // a space, so this folder is found only if its name is escaped on the way in.
        const std::filesystem::path folder = folder_.Path("odd #1 %20 name");
        std::filesystem::create_directories(folder);
        const std::string script =
            "import sys, zipfile\n"
            "from pathlib import Path\n"
            "png = Path(sys.argv[2]).read_bytes()\n"
            "with zipfile.ZipFile(sys.argv[1] + '/resources.zip', 'w') as z:\n"
            "    z.writestr('res/small.png', png)\n"
            "    z.writestr('res/small.PNG', png)\n"
            "    z.writestr('text.txt', 'Pontif\\u00edcia Universidade Cat\\u00f3lica')\n";
        folder_.Write("make.py", script);
        // The single quotes keep each path one argument. Unquoted, the shell would split the
        // folder name at its spaces and take everything from #1 on as a comment.
        const std::string command = std::string(KD_PYTHON) + " '" + folder_.Path("make.py").string() + "' '" +
                                    folder.string() + "' '" + KdTest::SourcePath("resources/res/tb_add.png") +
                                    "'";
        // An ASSERT needs a function returning void, so a failed script is recorded here and the
        // calling test still runs on.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return wxString::FromUTF8(folder.string());
    }

    TempFolder folder_;
};

TEST_F(GuiHelpersTest, ProgramArchiveHoldsThePicturesAtTheirSizes) {
    struct Case {
        const char* member;
        int width;
        int height;
    };
    const Case cases[] = {
        {"res/Header-Talvo.png", 106, 24},        {"res/Header-Title.png", 198, 24},
        {"res/About-Header.png", 650, 47},        {"res/analysis.png", 16, 16},
        {"res/project_management_1.png", 16, 16}, {"res/tb_delete_all.png", 16, 16},
    };
    for (const Case& c : cases) {
        const wxBitmap bitmap = GetResourceBitmap(c.member);
        // Stops the test at a missing picture, because the size of an invalid bitmap must not be
        // asked for.
        ASSERT_TRUE(bitmap.IsOk()) << c.member;
        EXPECT_EQ(bitmap.GetSize(), wxSize(c.width, c.height)) << c.member;
    }
    EXPECT_TRUE(GetResourceBitmap("res/disclaimer.png").IsOk());
    EXPECT_TRUE(GetResourceIcon("res/kd700pravik.ico").IsOk());
    // The licence text is read whole and decoded as UTF-8.
    const wxString licences = ReadResourceText("licenses.txt");
    // The literal is split because a hex escape takes in all hex digits after it: the c of "cia"
    // would otherwise become part of \xad.
    EXPECT_TRUE(licences.Contains(wxString::FromUTF8("Pontif\xc3\xad"
                                                     "cia")));
    EXPECT_TRUE(licences.Contains("wxWidgets"));
}

TEST_F(GuiHelpersTest, ArchiveInAFolderWithUrlCharacters) {
    const wxString folder = MakeArchive();
    const wxImage image = GetResourceImage("res/small.png", folder);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(16, 16));
    EXPECT_EQ(ReadResourceText("text.txt", folder), wxString::FromUTF8("Pontif\xc3\xad"
                                                                       "cia Universidade Cat\xc3\xb3lica"));
}

TEST_F(GuiHelpersTest, WhatCannotBeReadGivesTheNullResults) {
    // This archive does hold small.PNG, with the same bytes as small.png, so the first failure
    // below comes from the spelling of the extension and not from a missing member.
    const wxString folder = MakeArchive();
    // The extension counts with its case.
    EXPECT_FALSE(GetResourceImage("res/small.PNG", folder).IsOk());
    EXPECT_FALSE(GetResourceImage("res/missing.png", folder).IsOk());
    // The member exists but is no picture, so here it is the decoding that fails.
    EXPECT_FALSE(GetResourceImage("text.txt", folder).IsOk());
    EXPECT_FALSE(GetResourceIcon("res/missing.ico", folder).IsOk());
    EXPECT_TRUE(ReadResourceText("missing.txt", folder).empty());
    // No archive at all.
    const wxString empty = wxString::FromUTF8(folder_.Path("nothing").string());
    EXPECT_FALSE(GetResourceImage("res/small.png", empty).IsOk());
    EXPECT_FALSE(GetResourceBitmap("res/small.png", empty).IsOk());
    EXPECT_FALSE(GetResourceIcon("res/small.png", empty).IsOk());
    EXPECT_TRUE(ReadResourceText("text.txt", empty).empty());
    EXPECT_EQ(OpenResourceFile("resources.zip", "text.txt", empty), nullptr);
}

// Reports more bytes than it delivers, as a truncated member would.
class ShortStream : public wxInputStream {
public:
    // Claims 100 bytes although OnSysRead stops after 10; a reader that trusts this length expects
    // 90 bytes too many.
    wxFileOffset GetLength() const override { return 100; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override {
        // A first request for 100 bytes yields min(100, 10 - 0) = 10, the next min(90, 10 - 10) =
        // 0. The subtraction is unsigned, so delivered_ must not exceed 10.
        const size_t n = std::min<size_t>(size, 10 - delivered_);
        std::memset(buffer, 'x', n);
        delivered_ += n;
        // End of file is reported by the read that finds nothing left, not by the one that
        // delivers the last bytes.
        if (n == 0)
            m_lasterror = wxSTREAM_EOF;
        return n;
    }
    // Takes the position as counted from the start, whatever the mode. Going back to 0 makes the
    // ten bytes available again.
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode) override {
        delivered_ = static_cast<size_t>(pos);
        return pos;
    }
    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(delivered_); }

private:
    size_t delivered_ = 0;
};

TEST_F(GuiHelpersTest, StreamShorterThanItsSizeGivesEmptyText) {
    ShortStream stream;
    // The ten bytes that did arrive are dropped: a partial text counts as unreadable.
    EXPECT_TRUE(ReadStreamText(stream).empty());
}

TEST_F(GuiHelpersTest, CameraViewNamesAreMadeOnce) {
    const CameraViewNames& first = GetCameraViewNames();
    const CameraViewNames& second = GetCameraViewNames();
    // Compares addresses, not contents: both calls must return a reference to the same object, so
    // callers may hold on to it.
    EXPECT_EQ(&first, &second);
    const CameraViewNames expected = {{"Top", 0},
                                      {"Front", 1},
                                      {"Left", 2},
                                      {"Right", 3},
                                      {"Back", 4},
                                      {"Diagonal front/left", 5},
                                      {"Diagonal front/right", 6},
                                      {"Diagonal back/left", 7},
                                      {"Diagonal back/right", 8},
                                      {"Custom View", 9}};
    EXPECT_EQ(second, expected);
}

// One menu entry in plain strings, so that whole menus can be compared as vectors and outlive the
// wxMenu they were read from.
struct Item {
    int id;
    std::string label;
    std::string help;
    // Compares id, label and help together; the vector comparisons in the menu test rely on it.
    bool operator==(const Item&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Item.
// Without it a failed comparison would not show the entries as readable text.
void PrintTo(const Item& item, std::ostream* out) {
    *out << item.id << " " << item.label << " / " << item.help;
}

// Separators as id -1. The library shows its own help for a standard id
// whose item has none; that counts as none here.
std::vector<Item> ItemsOf(wxMenu* menu) {
    std::vector<Item> items;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            items.push_back(Item{-1, "", ""});
            continue;
        }
        const wxString help =
            item->GetHelp() == wxGetStockHelpString(item->GetId()) ? wxString() : item->GetHelp();
        // GetItemLabel keeps the & of the mnemonic and the accelerator after the tab, so the
        // expected labels have to spell out both.
        items.push_back(Item{item->GetId(), item->GetItemLabel().utf8_string(), help.utf8_string()});
    }
    // The function takes over the menu and its items, which lets the tests pass a freshly created
    // menu straight in. The strings were copied above, so the result stays valid.
    delete menu;
    return items;
}

TEST_F(GuiHelpersTest, PopupMenusHoldTheirItemsInOrder) {
    // These entries appear in both the scan and the project menu, and defining them once makes the
    // two expectations agree on id, label and help.
    const Item cut{5031, "C&ut\tCtrl+X", "Cut the selected scan to the clipboard"};
    const Item copy{5032, "&Copy\tCtrl+C", "Copy the actual visualization image to the clipboard"};
    const Item paste{5033, "&Paste\tCtrl+V", "Paste a scan from the clipboard"};
    const Item separator{-1, "", ""};
    EXPECT_EQ(ItemsOf(CreateClearMenu()), (std::vector<Item>{{5034, "&Clear", ""}}));
    EXPECT_EQ(ItemsOf(CreateRecentListMenu()), (std::vector<Item>{{11401, "&Clear Recent List", ""}}));
    EXPECT_EQ(ItemsOf(CreateScanPopupMenu()), (std::vector<Item>{{5000, "Open", ""},
                                                                 separator,
                                                                 cut,
                                                                 copy,
                                                                 paste,
                                                                 separator,
                                                                 {5038, "&Delete\tDel", ""},
                                                                 {10101, "Delete &All", ""},
                                                                 separator,
                                                                 {10102, "Edit &Comment...", ""}}));
    // Order and separators count as well as the entries. "Delete &All" has the same label as in
    // the scan menu but its own id, 10201 instead of 10101, while Open and Delete share theirs.
    EXPECT_EQ(ItemsOf(CreateProjectPopupMenu()), (std::vector<Item>{{5002, "&New...", ""},
                                                                    separator,
                                                                    {5000, "Open", ""},
                                                                    separator,
                                                                    cut,
                                                                    copy,
                                                                    paste,
                                                                    separator,
                                                                    {5038, "&Delete\tDel", ""},
                                                                    {10201, "Delete &All", ""},
                                                                    separator,
                                                                    {10202, "Edit &Information...", ""},
                                                                    {10206, "Refresh", ""}}));
}

} // namespace
