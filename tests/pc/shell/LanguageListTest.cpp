#include "pc/shell/LanguageList.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/sstream.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wxLanguageInfo& Info(int id) { return *wxLocale::GetLanguageInfo(id); }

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
        {"Language=German\n", wxLANGUAGE_GERMAN},
        // Whole numbers of earlier versions, counted as the 2.9 series of
        // the library counted its languages.
        {"Language=56\n", wxLANGUAGE_ENGLISH},
        {"Language=57\n", wxLANGUAGE_ENGLISH_UK},
        {"Language=110\n", wxLANGUAGE_JAPANESE},
        {"Language=-1\n", -1},
        // Past the end of the old numbering: nothing stored.
        {"Language=400\n", -1},
    };
    for (const Case& c : cases) {
        wxStringInputStream text(c.file);
        wxFileConfig config(text);
        EXPECT_EQ(LanguageList::ReadStoredLanguage(config, "Language"), c.expected) << c.file;
    }
}

TEST_F(LanguageListTest, LegacyIdsMoveIntoTheOldNumbering) {
    const std::pair<int, int> cases[] = {{0, 0},   {26, 26},   {27, 28},   {37, 38},   {38, 40},
                                         {56, 58}, {157, 159}, {158, 161}, {220, 223}, {221, 225}};
    for (const auto& [stored, migrated] : cases)
        EXPECT_EQ(LanguageList::MigrateLegacyLanguageId(stored), migrated) << stored;
    EXPECT_EQ(LanguageList::FromLegacyLanguageId(58), wxLANGUAGE_ENGLISH);
    EXPECT_EQ(LanguageList::FromLegacyLanguageId(59), wxLANGUAGE_ENGLISH_UK);
    EXPECT_EQ(LanguageList::FromLegacyLanguageId(112), wxLANGUAGE_JAPANESE);
    EXPECT_EQ(LanguageList::FromLegacyLanguageId(233), wxLANGUAGE_ZULU);
    EXPECT_EQ(LanguageList::FromLegacyLanguageId(234), -1);
    EXPECT_EQ(LanguageList::FromLegacyLanguageId(-5), -1);
    EXPECT_EQ(LanguageList::ToLegacyLanguageId(wxLANGUAGE_JAPANESE), 112);
    EXPECT_EQ(LanguageList::ToLegacyLanguageId(wxLANGUAGE_JAPANESE_JAPAN), 112);
    EXPECT_EQ(LanguageList::ToLegacyLanguageId(wxLANGUAGE_ENGLISH_UK), 59);
}

// Catalogues compiled by GNU msgfmt into a locale folder of the test's own.
class LanguageBuildTest : public LanguageListTest {
protected:
    // A catalogue for the canonical name; an empty native name leaves the
    // key untranslated.
    void Catalogue(const std::string& folder, const std::string& nativeName) {
        const std::filesystem::path dir = locale_.Path(folder);
        std::filesystem::create_directories(dir);
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        po += "msgid \"Other\"\nmsgstr \"Autre\"\n";
        if (!nativeName.empty())
            po += std::string("\nmsgid \"") + LanguageNameKey + "\"\nmsgstr \"" + nativeName + "\"\n";
        locale_.Write(folder + "/KD700PCSW.po", po);
        const std::string command =
            "msgfmt -o '" + (dir / "KD700PCSW.mo").string() + "' '" + (dir / "KD700PCSW.po").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::vector<std::pair<wxString, int>> Build() {
        LanguageList list;
        list.Build("KD700PCSW", wxString::FromUTF8(locale_.Path("").string()));
        std::vector<std::pair<wxString, int>> entries;
        for (const LanguageList::Entry& entry : list)
            entries.emplace_back(entry.displayName, entry.info.Language);
        return entries;
    }
    static int Id(const char* canonicalName) { return wxLocale::FindLanguageInfo(canonicalName)->Language; }

    KdTest::TempFolder locale_;
};

TEST_F(LanguageBuildTest, NamedByTheirCataloguesSortedByCode) {
    Catalogue("fr_FR", kFrancais.utf8_string());
    Catalogue("de_DE", "Deutsch");
    EXPECT_EQ(Build(),
              (std::vector<std::pair<wxString, int>>{{"Deutsch", Id("de_DE")}, {kFrancais, Id("fr_FR")}}));
}

TEST_F(LanguageBuildTest, UntranslatedCatalogueGoesByTheEnglishDescription) {
    Catalogue("it_IT", "");
    const wxLanguageInfo& italian = Info(Id("it_IT"));
    EXPECT_EQ(Build(), (std::vector<std::pair<wxString, int>>{{italian.Description, italian.Language}}));
}

TEST_F(LanguageBuildTest, SharedNameKeepsTheLowerId) {
    Catalogue("de_DE", "Deutsch");
    Catalogue("de_AT", "Deutsch");
    EXPECT_EQ(Build(),
              (std::vector<std::pair<wxString, int>>{{"Deutsch", std::min(Id("de_DE"), Id("de_AT"))}}));
}

TEST_F(LanguageBuildTest, FoldersWithoutCatalogueOrCanonicalNameAddNothing) {
    std::filesystem::create_directories(locale_.Path("es_ES"));
    Catalogue("xx_YY", "Nothing");
    EXPECT_TRUE(Build().empty());
}

} // namespace
