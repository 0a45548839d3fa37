/*
 * Drives a real settings dialog with simulated clicks and keys and checks what then stands in the
 * settings file, the secret store, the unit system and the module registry. A test prepares the
 * store, languages, units and modules, calls Dialog(), hands RunModal() the steps to take while
 * the dialog is up, and reads the file back with File(). The unit system and the modules belong to
 * the whole process, so SetUp() resets them. A test that opens several dialogs destroys each and
 * clears the pointer before it makes the next.
 */
#include "pc/settings/SettingsDialog.h"

#include "common/AppModules.h"
#include "common/UnitsSelector.h"
#include "pc/settings/ProxyServerDialog.h"
#include "pc/shell/LanguageList.h"
#include "pc/shell/SecretStore.h"
#include "pc/shell/SettingsStore.h"
#include "tests/pc/settings/DialogTestSupport.h"
#include "tests/pc/wx/GuiEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <map>
#include <string>

namespace {

using KdDialogTest::RunModal;
using KdGuiTest::ClickOn;
using Values = std::map<std::string, std::string>;

constexpr const char* kProxyKeys[] = {"Proxy/Server",   "Proxy/ServerPort",  "Proxy/UserName",
                                      "Proxy/Password", "Proxy/AuthMethods", "Proxy/Enabled"};

// Holds what the dialog needs for longer than the dialog itself: TearDown() runs before the
// members are destroyed, so the window goes first, then the frame, languages, secrets and store,
// and the folder with the file last.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Units and modules are singletons that outlive a test, so an Imperial or an available module
    // left by one test would show up in the next. Only availability is reset here; a test that
    // makes a module available also sets whether it is enabled.
    void SetUp() override {
        App::RegisterModuleIds();
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
        for (const auto id : {App::ModuleId::KD700_EM_DATA, App::ModuleId::KD700_FILESYSTEM_OBSERVER})
            App::Modules::GetInstance().SetAvailable(id, false);
    }
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
        // Destroy() on a top-level window only queues the deletion; handling events here lets it
        // happen while the store and the frame still exist.
        KdGuiTest::Pump(50);
    }

    void AddLanguage(const wxString& name, int id) { languages.Append(name, *wxLocale::GetLanguageInfo(id)); }

    void Store(const char* key, const wxString& value) {
        store.Config().Write(key, value);
        store.Config().Flush();
    }

    // Made once the test has set up the store, the languages, the units and
    // the modules it starts from.
    SettingsDialog& Dialog() {
        // The toolkit frees a window through Destroy(), hence the plain pointer. It is overwritten
        // here, so an earlier dialog has to be destroyed first.
        dialog = new SettingsDialog(store, secrets, languages);
        dialog->Create(frame.Get());
        return *dialog;
    }

    template <typename T> T& Control(wxWindowID id) { return *dynamic_cast<T*>(dialog->FindWindow(id)); }
    wxChoice& Language() { return Control<wxChoice>(SettingsDialog::kLanguageId); }
    wxChoice& Units() { return Control<wxChoice>(SettingsDialog::kUnitsId); }
    wxCheckListBox& Modules() { return Control<wxCheckListBox>(SettingsDialog::kModulesId); }

    // Chooses an item with real keys, as a user on the keyboard does.
    void Choose(wxChoice& choice, const wxString& item) {
        KdGuiTest::PointAt(*dialog);
        // Select() sends its keys to whichever control has the focus, so the focus has to arrive
        // before them. The pump after it lets the dialog react to the choice before the caller
        // reads other controls, such as the units after a language.
        choice.SetFocus();
        KdGuiTest::Pump(100);
        wxUIActionSimulator().Select(item);
        KdGuiTest::Pump(200);
    }

    // Reads the file and not the store, so a value that never left memory counts as missing.
    Values File() const { return KdDialogTest::SettingsFileValues(folder.Path() / "settings.conf"); }

    // Chooses the language (none: keeps the one shown), presses OK, checks
    // the notices and the stored language, and ends the dialog.
    void ChooseLanguageAndOk(const char* choose, const char* storedAfter, std::size_t notices,
                             const char* name) {
        KdDialogTest::MessageBoxes boxes;
        RunModal(*dialog, {[&] {
            if (choose)
                Choose(Language(), choose);
            ClickOn(*dialog->FindWindow(wxID_OK));
        }});
        EXPECT_EQ(boxes.shown.size(), notices) << name;
        // Indexing a map adds an empty string for an absent key, so an expected "" also stands for
        // no stored language.
        EXPECT_EQ(File()["Language"], storedAfter) << name;
        dialog->Destroy();
        dialog = nullptr;
    }

    KdTest::TempFolder folder;
    SettingsStore store{folder.Path() / "settings.conf"};
    MemorySecretStore secrets{true};
    LanguageList languages;
    KdGuiTest::TestFrame frame;
    SettingsDialog* dialog = nullptr;
};

TEST_F(SettingsDialogTest, WithoutCataloguesOnlyEnglishAndOkStoresNoLanguage) {
    SettingsDialog& settings = Dialog();
    ASSERT_EQ(Language().GetCount(), 1u);
    EXPECT_EQ(Language().GetStringSelection(), "none (English)");
    EXPECT_FALSE(Modules().IsShown()) << "no module is available";
    KdDialogTest::MessageBoxes boxes;
    wxImage shot;
    const int result = RunModal(settings, {[&] {
                                    shot = KdDialogTest::Screenshot(settings, "SettingsDialogEnglishOnly");
                                    ClickOn(*settings.FindWindow(wxID_OK));
                                }});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.shown.empty());
    const Values file = File();
    EXPECT_EQ(file.count("Language"), 0u);
    EXPECT_EQ(file.count("Units"), 0u) << "the units did not change";
    EXPECT_TRUE(shot.IsOk());
}

TEST_F(SettingsDialogTest, ImperialChosenByKeysIsAppliedAndStored) {
    SettingsDialog& settings = Dialog();
    // SetUp() chose Metric, so Imperial is a real change and gets written, whereas unchanged units
    // stay out of the file in the test above.
    EXPECT_EQ(Units().GetStringSelection(), "Metric");
    const int result = RunModal(settings, {[&] {
                                    Choose(Units(), "Imperial");
                                    ClickOn(*settings.FindWindow(wxID_OK));
                                }});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(UnitsSelector::GetInstance().GetUnitSystem(), UnitsSelector::Imperial);
    EXPECT_EQ(File()["Units"], "Imperial");
}

TEST_F(SettingsDialogTest, JapaneseFixesMetricUnits) {
    AddLanguage("Deutsch", wxLANGUAGE_GERMAN_GERMANY);
    AddLanguage("Japanese", wxLANGUAGE_JAPANESE_JAPAN);
    languages.Sort();
    // Starts from Imperial, so that the Metric seen later can only come from choosing Japanese.
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
    SettingsDialog& settings = Dialog();
    EXPECT_EQ(Language().GetSelection(), wxNOT_FOUND) << "nothing stored, nothing chosen";
    EXPECT_EQ(Units().GetStringSelection(), "Imperial");
    struct Seen {
        wxString units;
        bool enabled;
    };
    std::vector<Seen> seen;
    KdDialogTest::MessageBoxes boxes;
    const int result = RunModal(settings, {[&] {
                                    // Japanese turns Imperial into Metric and locks the units;
                                    // Deutsch unlocks them but leaves Metric; the second Japanese
                                    // locks them again. The enabled flags therefore run false,
                                    // true, false.
                                    for (const char* language : {"Japanese", "Deutsch", "Japanese"}) {
                                        Choose(Language(), language);
                                        seen.push_back({Units().GetStringSelection(), Units().IsEnabled()});
                                    }
                                    KdDialogTest::Screenshot(settings, "SettingsDialogJapanese");
                                    ClickOn(*settings.FindWindow(wxID_OK));
                                }});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].units, "Metric");
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_EQ(seen[1].units, "Metric") << "another language keeps Metric";
    EXPECT_TRUE(seen[1].enabled);
    EXPECT_FALSE(seen[2].enabled);
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              "This language setting will take effect after the next restart of this application.");
    // The forced Metric counts as a change from Imperial: it is applied and written like one the
    // user chose.
    EXPECT_EQ(UnitsSelector::GetInstance().GetUnitSystem(), UnitsSelector::Metric);
    const Values file = File();
    EXPECT_EQ(file.at("Language"), "ja_JP");
    EXPECT_EQ(file.at("Units"), "Metric");
}

TEST_F(SettingsDialogTest, StoredLanguagesAndTheNotice) {
    // An empty shownFirst means that nothing is selected. A notice is due just where the stored
    // language changes, as from de_DE to it_IT.
    struct Case {
        const char* name;
        const char* stored;
        const char* choose; // nullptr: OK without choosing
        const char* shownFirst;
        const char* storedAfter;
        std::size_t notices;
    };
    // French was not added to the list, so for fr_FR the choice opens empty, and OK has to leave
    // the stored value as it is rather than wipe it.
    const Case cases[] = {
        {"the stored language chosen again", "de_DE", "Deutsch", "Deutsch", "de_DE", 0},
        {"a language without catalogue is not shown", "fr_FR", nullptr, "", "fr_FR", 0},
        {"another language", "de_DE", "Italiano", "Deutsch", "it_IT", 1},
    };
    AddLanguage("Deutsch", wxLANGUAGE_GERMAN_GERMANY);
    AddLanguage("Italiano", wxLANGUAGE_ITALIAN_ITALY);
    for (const Case& c : cases) {
        Store("Language", c.stored);
        Dialog();
        EXPECT_EQ(Language().GetStringSelection(), c.shownFirst) << c.name;
        ChooseLanguageAndOk(c.choose, c.storedAfter, c.notices, c.name);
    }
}

TEST_F(SettingsDialogTest, WithoutStoredLanguageTheRunningOneIsShownAndKeepingItStoresNothing) {
    AddLanguage("Deutsch", wxLANGUAGE_GERMAN_GERMANY);
    AddLanguage("Italiano", wxLANGUAGE_ITALIAN_ITALY);
    // An empty storedAfter means that no language is stored: choosing the running language again
    // is no change.
    struct Case {
        const char* name;
        const char* choose; // nullptr: OK without choosing
        const char* storedAfter;
        std::size_t notices;
    };
    const Case cases[] = {
        {"kept", nullptr, "", 0},
        {"the running one chosen again", "Deutsch", "", 0},
        {"another language", "Italiano", "it_IT", 1},
    };
    // The program's locale, as start-up makes it from the system's language;
    // this machine need not have the C library's locale of that name.
    wxLogNull quiet;
    // Becomes the current locale on Init() and gives way to the former one when destroyed, so it
    // has to outlive the loop.
    wxLocale running;
    running.Init(wxLANGUAGE_GERMAN_GERMANY, wxLOCALE_DONT_LOAD_DEFAULT);
    for (const Case& c : cases) {
        Dialog();
        EXPECT_EQ(Language().GetStringSelection(), "Deutsch") << c.name;
        ChooseLanguageAndOk(c.choose, c.storedAfter, c.notices, c.name);
        // Back to no stored language for the next case; a stored one would be shown in place of
        // the running one.
        store.Config().DeleteEntry("Language");
        store.Config().Flush();
    }
}

TEST_F(SettingsDialogTest, OkWithoutChangeWritesTheProxyKeysAndEachListedModule) {
    // Availability decides whether the module is listed, the enabled state whether it is checked;
    // both have to be set before the dialog is made.
    App::Modules::GetInstance().SetAvailable(App::ModuleId::KD700_EM_DATA, true);
    App::Modules::GetInstance().SetEnabled(App::ModuleId::KD700_EM_DATA, true);
    SettingsDialog& settings = Dialog();
    ASSERT_EQ(Modules().GetCount(), 1u);
    EXPECT_TRUE(Modules().IsChecked(0));
    EXPECT_TRUE(Modules().IsShown());
    const int result = RunModal(settings, {[&] {
                                    KdDialogTest::Screenshot(settings, "SettingsDialogModule");
                                    ClickOn(*settings.FindWindow(wxID_OK));
                                }});
    EXPECT_EQ(result, wxID_OK);
    const Values file = File();
    // The server, read as missing when the dialog opened and left empty, is
    // no change; the keys after it the dialog never read.
    for (const char* key : kProxyKeys)
        EXPECT_EQ(file.count(key), std::string(key) == "Proxy/Server" ? 0u : 1u) << key;
    EXPECT_EQ(file.at("Proxy/ServerPort"), "8080");
    EXPECT_EQ(file.at("Proxy/AuthMethods"), "3");
    EXPECT_EQ(file.at("Proxy/Enabled"), "0");
    EXPECT_EQ(file.at("Modules/kd700_em_data/Enable"), "1");
    EXPECT_EQ(file.count("Modules/kd700_filesystem_observer/Enable"), 0u) << "not listed, not written";
}

TEST_F(SettingsDialogTest, EachListedModuleTakesItsOwnCheck) {
    for (const auto id : {App::ModuleId::KD700_EM_DATA, App::ModuleId::KD700_FILESYSTEM_OBSERVER}) {
        App::Modules::GetInstance().SetAvailable(id, true);
        App::Modules::GetInstance().SetEnabled(id, true);
    }
    SettingsDialog& settings = Dialog();
    ASSERT_EQ(Modules().GetCount(), 2u);
    // Check() changes the box without sending an event, so OK has to read the boxes themselves.
    // Unchecked row 0 gives 0 for kd700_em_data, row 1 stays checked and gives 1; mixed-up rows
    // would swap the two.
    Modules().Check(0, false);
    RunModal(settings, {[&] { ClickOn(*settings.FindWindow(wxID_OK)); }});
    EXPECT_FALSE(App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA));
    EXPECT_TRUE(App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_FILESYSTEM_OBSERVER));
    const Values file = File();
    EXPECT_EQ(file.at("Modules/kd700_em_data/Enable"), "0");
    EXPECT_EQ(file.at("Modules/kd700_filesystem_observer/Enable"), "1");
}

// The proxy sub-dialog edits a copy: its OK hands the copy back, but only the
// settings dialog's OK stores it.
TEST_F(SettingsDialogTest, ProxyEditsAreStoredOnlyByOk) {
    // Cancel goes first: both rounds share the store, and after an OK the file would hold
    // Proxy/Server, which the Cancel round expects to be absent.
    for (const bool confirm : {false, true}) {
        SettingsDialog& settings = Dialog();
        bool proxyShown = false;
        // The first step opens the proxy dialog, which runs its own loop inside that of the
        // settings dialog. The second step acts within that inner loop and ends it, and the third
        // then reaches the settings dialog again.
        const int result = RunModal(
            settings, {[&] { ClickOn(*settings.FindWindow(SettingsDialog::kProxyButtonId)); },
                       [&] {
                           auto* proxy = KdDialogTest::FindTopLevel(ProxyServerDialog::kDialogId);
                           ASSERT_NE(proxy, nullptr);
                           proxyShown = proxy->IsShown();
                           ClickOn(*proxy->FindWindow(ProxyServerDialog::kEnableId));
                           auto* server =
                               dynamic_cast<wxTextCtrl*>(proxy->FindWindow(ProxyServerDialog::kServerId));
                           ClickOn(*server);
                           wxUIActionSimulator().Text("proxy.lan");
                           auto* password =
                               dynamic_cast<wxTextCtrl*>(proxy->FindWindow(ProxyServerDialog::kPasswordId));
                           // ChangeValue() sends no text event, so the dialog can learn of the
                           // password only from the field itself.
                           password->ChangeValue("pa55");
                           KdGuiTest::Pump(200);
                           KdDialogTest::Screenshot(*proxy, "ProxyServerDialogEdited");
                           ClickOn(*proxy->FindWindow(wxID_OK));
                       },
                       [&] { ClickOn(*settings.FindWindow(confirm ? wxID_OK : wxID_CANCEL)); }});
        EXPECT_TRUE(proxyShown);
        EXPECT_EQ(result, confirm ? wxID_OK : wxID_CANCEL);
        const Values file = File();
        if (confirm) {
            EXPECT_EQ(file.at("Proxy/Server"), "proxy.lan");
            EXPECT_EQ(file.at("Proxy/Enabled"), "1");
            // The key is written with an empty value; the password itself goes to the secret
            // store. There value_or("none") tells a missing secret from an empty one.
            EXPECT_EQ(file.at("Proxy/Password"), "") << "the password is never in the file";
            EXPECT_EQ(secrets.Lookup("Proxy/Password").value_or("none"), "pa55");
        } else {
            EXPECT_EQ(file.count("Proxy/Server"), 0u) << "Cancel stores nothing";
            EXPECT_FALSE(secrets.Lookup("Proxy/Password").has_value());
        }
        dialog->Destroy();
        dialog = nullptr;
    }
}

TEST_F(SettingsDialogTest, StoredProxyIsLoadedWhenTheDialogStarts) {
    ProxyConfig stored;
    // Host and port go in as one string and come back below as two fields, cache.example and 3128.
    stored.SetServer("cache.example:3128");
    stored.SetEnabled(true);
    stored.SetPassword("kept");
    ASSERT_TRUE(stored.Save(store.Config(), secrets));
    SettingsDialog& settings = Dialog();
    wxString server;
    wxString port;
    wxString password;
    RunModal(settings, {[&] { ClickOn(*settings.FindWindow(SettingsDialog::kProxyButtonId)); },
                        [&] {
                            auto* proxy = KdDialogTest::FindTopLevel(ProxyServerDialog::kDialogId);
                            ASSERT_NE(proxy, nullptr);
                            const auto text = [&](wxWindowID id) {
                                return dynamic_cast<wxTextCtrl*>(proxy->FindWindow(id))->GetValue();
                            };
                            server = text(ProxyServerDialog::kServerId);
                            port = text(ProxyServerDialog::kPortId);
                            password = text(ProxyServerDialog::kPasswordId);
                            ClickOn(*proxy->FindWindow(wxID_CANCEL));
                        },
                        [&] { ClickOn(*settings.FindWindow(wxID_CANCEL)); }});
    EXPECT_EQ(server, "cache.example");
    EXPECT_EQ(port, "3128");
    EXPECT_EQ(password, "kept");
}

} // namespace

// A step whose input goes astray leaves the nested proxy dialog open; the
// safety stop must still end both loops rather than leave the run hanging.
TEST_F(SettingsDialogTest, NestedDialogLeftOpenIsEndedToo) {
    // The empty second step lets the proxy dialog stay open, so the click on Cancel in the third
    // is aimed at a window that the inner modal dialog blocks.
    SettingsDialog& settings = Dialog();
    const int result =
        RunModal(settings, {[&] { ClickOn(*settings.FindWindow(SettingsDialog::kProxyButtonId)); }, [&] {},
                            [&] { ClickOn(*settings.FindWindow(wxID_CANCEL)); }});
    // Neither wxID_OK nor wxID_CANCEL: the run was ended by the safety stop, not by a button.
    EXPECT_EQ(result, -1);
    dialog->Destroy();
    dialog = nullptr;
}
