/*
 * Checks the strings that wx::FileDialog and the free functions beside it return: wildcard lists,
 * proposed names, type descriptions and messages. No dialog is shown; the tests fill in public
 * members or pass arguments and compare the results. The fixture keeps the library initialised
 * around each test.
 */
#include "pc/wx/FileDialog.h"

#include <gtest/gtest.h>
#include <wx/init.h>

namespace {

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initializer_.IsOk()); }
    // Its constructor starts the library and its destructor ends it, so SetUp just checks the
    // outcome; a failed start skips the test body.
    wxInitializer initializer_;
};

// Extensions no system knows, so that the given descriptions are used.
constexpr const char* kUnknownA = "kdqa";
constexpr const char* kUnknownB = "kdqb";

} // namespace

TEST_F(FileDialogTest, WildcardSkipsBlankExtensionsButABlankFirstOneOpensWithABar) {
    wx::FileDialog dialog;
    dialog.filters = {{"  ", "Blank"}, {kUnknownA, "Alpha data"}, {" kdqb ", "Beta data"}};
    // " kdqb " sorts before "kdqa".
    EXPECT_EQ(dialog.GetWildcard(), "|Beta data (*.kdqb)|*.kdqb|Alpha data (*.kdqa)|*.kdqa");
    dialog.filters = {{kUnknownA, "Alpha data"}, {"kdqa2", ""}, {"kdqa3 ", "x"}};
    // A space sorts before the letter k, so this entry comes first wherever it was added and again
    // leaves the opening bar.
    dialog.filters.emplace(" ", "blank in the middle");
    EXPECT_EQ(dialog.GetWildcard(),
              "|Alpha data (*.kdqa)|*.kdqa|kdqa2 files (*.kdqa2)|*.kdqa2|x (*.kdqa3)|*.kdqa3");
}

TEST_F(FileDialogTest, ProposedNameHasNoExtension) {
    wx::FileDialog dialog;
    // The directory comes back with $HOME unexpanded, and the path stays empty while no file has
    // been chosen.
    dialog.fileName = wxFileName("/reports/$HOME", "report.doc");
    EXPECT_EQ(dialog.GetName(), "report");
    EXPECT_EQ(dialog.GetDirectory(), "/reports/$HOME");
    EXPECT_EQ(dialog.GetPath(), "");
}

TEST_F(FileDialogTest, DescriptionsAndWildcards) {
    EXPECT_EQ(wx::GetFileTypeDescription("Word document", kUnknownA), "Word document (*.kdqa)");
    EXPECT_EQ(wx::GetFileTypeDescription("", kUnknownB), "kdqb files (*.kdqb)");
    // A system may have its own description for zscan, so the expected text is built by the
    // function instead of being spelled out.
    EXPECT_EQ(wx::MakeWildcard("KD 700 zscan", "zscan"),
              wx::GetFileTypeDescription("KD 700 zscan", "zscan") + "|*.zscan");
    EXPECT_EQ(wx::GetMimeTypeDescription(kUnknownA, "fallback"), "fallback");
    EXPECT_TRUE(wx::GetOpenCommand(wxFileName("/tmp", "a.kdqa")).empty());
    EXPECT_FALSE(wx::HasOpenCommand(wxFileName("/tmp", "a.kdqa")));
}

TEST_F(FileDialogTest, MessageTexts) {
    EXPECT_EQ(wx::ShowNoProgramMessage("PNG"), "No program is registered to open .png files!");
    EXPECT_EQ(wx::ShowUnsupportedVersionMessage("Pravik KD 700", "KD 700 zscan", "3.0.0.0", "2.1.0.0", true),
              "Unsupported KD 700 zscan file.\nFile version: 3.0.0.0, highest supported version: 2.1.0.0.\n"
              "Please update your Pravik KD 700 application.");
    EXPECT_EQ(wx::ShowUnsupportedVersionMessage("P", "KD 700 zm", "9", "4", false),
              "Unsupported KD 700 zm file.\nFile version: 9, highest supported version: 4.\n");
}
