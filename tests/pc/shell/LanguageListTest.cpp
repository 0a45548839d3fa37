/*
 * Checks a list of languages that is filled with Append, ordered by Sort and searched by display
 * name or language id, and the reading of a stored language from a configuration. In both parts a
 * failed lookup is marked by the language id -1, not by a null pointer.
 */
#include "pc/shell/LanguageList.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/sstream.h>

namespace {

// The id must be one that wx knows, as the lookup gives a null pointer for others.
const wxLanguageInfo& Info(int id) { return *wxLocale::GetLanguageInfo(id); }

// The literal is split because the a that follows is itself a hex digit and would be read as part
// of the escape.
const wxString kFrancais = wxString::FromUTF8("Fran\xc3\xa7"
                                              "ais");

class LanguageListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initializer_.IsOk()); }
    wxInitializer initializer_;
};

TEST_F(LanguageListTest, SortedByCodeWithoutDuplicateNames) {
    LanguageList list;
    EXPECT_TRUE(list.Append(kFrancais, Info(wxLANGUAGE_FRENCH_FRANCE)));
    EXPECT_TRUE(list.Append("Deutsch", Info(wxLANGUAGE_GERMAN_GERMANY)));
    EXPECT_TRUE(list.Append("deutsch", Info(wxLANGUAGE_GERMAN_SWISS)));
    // A second catalogue giving the same name: the first one stays.
    EXPECT_FALSE(list.Append("Deutsch", Info(wxLANGUAGE_GERMAN_AUSTRIAN)));
    list.Sort();
    std::vector<wxString> names;
    for (const LanguageList::Entry& entry : list)
        names.push_back(entry.displayName);
    // By code, not by the locale's collation: capitals come first.
    EXPECT_EQ(names, (std::vector<wxString>{"Deutsch", kFrancais, "deutsch"}));
    EXPECT_EQ(list.FindByName("Deutsch").info.Language, wxLANGUAGE_GERMAN_GERMANY);
    EXPECT_EQ(list.FindByName("deutsch").info.Language, wxLANGUAGE_GERMAN_SWISS);
    // Names are matched with their case, so a third spelling is not found; the entry returned then
    // has an empty name.
    EXPECT_EQ(list.FindByName("DEUTSCH").info.Language, -1);
    EXPECT_TRUE(list.FindByName("DEUTSCH").displayName.empty());
    EXPECT_EQ(list.FindById(wxLANGUAGE_FRENCH_FRANCE).displayName, kFrancais);
    EXPECT_EQ(list.FindById(wxLANGUAGE_GERMAN_AUSTRIAN).info.Language, -1);
}

TEST_F(LanguageListTest, StoredLanguageByCanonicalName) {
    struct Case {
        const char* file;
        int expected;
    };
    const Case cases[] = {
        {"Language=de_DE\n", wxLANGUAGE_GERMAN_GERMANY},
        {"Language=ja_JP\n", wxLANGUAGE_JAPANESE_JAPAN},
        {"Language=Klingon\n", -1},
        {"Language=\n", -1},
        {"Units=Metric\n", -1},
    };
    // An unknown name, an empty value and a missing key all have to give the same -1.
    for (const Case& c : cases) {
        wxStringInputStream text(c.file);
        wxFileConfig config(text);
        EXPECT_EQ(LanguageList::ReadStoredLanguage(config, "Language"), c.expected) << c.file;
    }
}

} // namespace
