/*
 * Fills the settings dialog from the current state and, on OK, writes the choices back. The
 * constructors only bind the stores; Create builds the window, and CreateControls fills the lists
 * and selects what is in force. The proxy record is read when the dialog is shown and lives in
 * proxy_, which the proxy button edits through a second dialog. OnOk stores language, proxy and
 * modules itself but only parks a changed unit system in pendingUnits_. ShowModal applies and
 * stores it after the modal loop ends, so units change only for callers that go through ShowModal.
 */
#include "pc/settings/SettingsDialog.h"

#include "common/AppModules.h"
#include "common/UnitsSelector.h"
#include "pc/settings/ProxyServerDialog.h"
#include "pc/shell/LanguageList.h"
#include "pc/shell/ModuleStates.h"
#include "pc/shell/SecretStore.h"
#include "pc/shell/SettingsStore.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/StandardDialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kLanguageKey = "Language";
constexpr const char* kUnitsKey = "Units";
constexpr const char* kModulesGroup = "Modules";

// Stored as the canonical name ("de_DE"), which LanguageList reads back.
bool WriteLanguage(wxConfigBase& config, int languageId) {
    // The result is kept so that Flush runs even after a failed write; success needs both.
    const bool written = config.Write(kLanguageKey, wxLocale::GetLanguageCanonicalName(languageId));
    return config.Flush() && written;
}

bool WriteUnits(wxConfigBase& config, int unitSystem) {
    // A value that is neither Metric nor Imperial is stored as an empty text.
    const wxString text = unitSystem == UnitsSelector::Metric     ? wxString("Metric")
                          : unitSystem == UnitsSelector::Imperial ? wxString("Imperial")
                                                                  : wxString();
    const bool written = config.Write(kUnitsKey, text);
    return config.Flush() && written;
}

int ReadLanguage(wxConfigBase& config) { return LanguageList::ReadStoredLanguage(config, kLanguageKey); }

// The pointer leads into the shared module collection and is null for an unknown id. OnOk
// dereferences it unchecked, so it has to ask Contains first.
App::Module* FindModule(App::ModuleEnum id) {
    auto& modules = App::Modules::GetInstance();
    const auto found = std::find_if(modules.begin(), modules.end(),
                                    [&](const App::Module& entry) { return entry.GetId() == id; });
    return found != modules.end() ? &*found : nullptr;
}

} // namespace

// Creation by class name needs a default constructor, one reason why SettingsDialog() has to stay.
wxIMPLEMENT_DYNAMIC_CLASS(SettingsDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SettingsDialog, wxDialog)
    EVT_INIT_DIALOG(SettingsDialog::OnInitDialog)
    EVT_CHOICE(SettingsDialog::kLanguageId, SettingsDialog::OnLanguageSelected)
    EVT_BUTTON(SettingsDialog::kProxyButtonId, SettingsDialog::OnProxyButton)
    EVT_BUTTON(wxID_OK, SettingsDialog::OnOk)
wxEND_EVENT_TABLE()
    // clang-format on

    SettingsDialog::SettingsDialog()
    : SettingsDialog(SettingsStore::GetInstance(), SecretStore::Default(), LanguageList::Instance()) {}

SettingsDialog::SettingsDialog(SettingsStore& store, SecretStore& secrets, const LanguageList& languages)
    : store_(&store), secrets_(&secrets), languages_(&languages) {}

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
    : SettingsDialog() {
    // Runs in the body, after the delegated constructor has set store_ and languages_, because
    // CreateControls reads both.
    Create(parent, id, caption, pos, size, style);
}

bool SettingsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style) {
    return CreateStandardDialog(*this, parent, id, caption.empty() ? _("LX9 Settings") : caption, pos, size,
                                style, [this] { CreateControls(); });
}

// Runs once per dialog, after the stores are bound. The order matters at the end: the language is
// selected before shownLanguage_ records it, and the units are selected before UpdateUnitsChoice
// may override them.
void SettingsDialog::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    notebook_ = new wxNotebook(this, kNotebookId);
    column->Add(notebook_, 1, wxEXPAND | wxALL, 5);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);

    auto* page =
        new wxPanel(notebook_, kPageId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    notebook_->AddPage(page, _("General"));
    auto* grid = new wxGridBagSizer();
    // Puts a label in the first column of the row. The label is returned because the one for the
    // modules may have to be hidden again.
    const auto labelAt = [&](const wxString& text, int row, int flags) {
        auto* label = new wxStaticText(page, wxID_STATIC, text);
        grid->Add(label, wxGBPosition(row, 0), wxDefaultSpan, flags | wxALL, 5);
        return label;
    };
    labelAt(_("Language"), 0, wxALIGN_CENTER_VERTICAL);
    language_ = new wxChoice(page, kLanguageId);
    grid->Add(language_, wxGBPosition(0, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL,
              5);
    labelAt(_("Units"), 1, wxALIGN_CENTER_VERTICAL);
    units_ = new wxChoice(page, kUnitsId);
    // The order is relied on below and in UpdateUnitsChoice: index 0 is metric, index 1 imperial.
    units_->Append(_("Metric"));
    units_->Append(_("Imperial"));
    grid->Add(units_, wxGBPosition(1, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 5);
    modulesLabel_ = labelAt(_("Options"), 2, wxALIGN_TOP | wxALIGN_LEFT);
    modules_ = new wxCheckListBox(page, kModulesId, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_EXTENDED | wxBORDER_THEME);
    grid->Add(modules_, wxGBPosition(2, 1), wxDefaultSpan, wxEXPAND);
    grid->Add(new wxStaticLine(page, wxID_STATIC), wxGBPosition(3, 0), wxGBSpan(1, 2), wxEXPAND | wxTOP, 5);
    grid->Add(5, 5, wxGBPosition(4, 0), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxButton(page, kProxyButtonId, wxString::Format("%s...", _("Proxy Server Settings"))),
              wxGBPosition(4, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 5);
    page->SetSizer(grid);
    SetSizer(column);

    // Without an installed catalogue the program speaks English only.
    if (languages_->empty())
        language_->Append(_("none (English)"));
    // The display name doubles as the key: SelectedLanguage and UpdateUnitsChoice look the record
    // up by the selected text.
    for (const LanguageList::Entry& entry : *languages_)
        language_->Append(entry.displayName);
    // Without a stored choice the program runs in the system's language or
    // its fallback; the choice shows that one.
    const int stored = ReadLanguage(store_->Config());
    const wxLocale* running = wxGetLocale();
    const LanguageList::Entry shown =
        languages_->FindById(stored == -1 && running ? running->GetLanguage() : stored);
    // SetStringSelection returns false and changes nothing when the list lacks the name, so the
    // fallback is tried then as well.
    if (shown.info.Language == -1 || !language_->SetStringSelection(shown.displayName))
        language_->SetStringSelection(_("none (English)"));
    // Taken from the control, not from the store. If nothing is stored and the program runs in
    // German, German is the baseline, and OK without a new choice leaves the key unwritten.
    shownLanguage_ = SelectedLanguage();

    units_->SetSelection(UnitsSelector::GetInstance().GetUnitSystem() == UnitsSelector::Imperial ? 1 : 0);
    // With Japanese selected this replaces an imperial selection by metric, and OK then applies
    // metric even if the user touched nothing.
    UpdateUnitsChoice();

    for (const App::Module& entry : App::Modules::GetInstance()) {
        if (!entry.IsAvailable())
            continue;
        const int item = modules_->Append(wxGetTranslation(wxString::FromUTF8(entry.GetName())));
        // The client data holds the module id itself, cast to pointer size, not an address, so
        // there is nothing to free. The item index can't replace it: with the second of three
        // modules unavailable, the third one sits at item 1.
        modules_->SetClientData(item, reinterpret_cast<void*>(static_cast<wxIntPtr>(entry.GetId().ToInt())));
        modules_->Check(item, entry.IsEnabled());
    }
    if (modules_->IsEmpty()) {
        // Detach takes the windows out of the layout without destroying them. They would still be
        // drawn, hence Hide; the pointers stay valid and the loop in OnOk simply finds no items.
        grid->Detach(modulesLabel_);
        grid->Detach(modules_);
        modulesLabel_->Hide();
        modules_->Hide();
    }
}

void SettingsDialog::UpdateUnitsChoice() {
    // Any record of the language counts: the catalogue folder may be named
    // "ja" or "ja_JP".
    const wxString name =
        languages_->FindByName(language_->GetStringSelection()).info.CanonicalName.BeforeFirst('_');
    const bool japanese = name == "ja";
    if (japanese)
        units_->SetSelection(0);
    // Leaving Japanese unlocks the choice but keeps metric selected; an earlier imperial selection
    // is not brought back.
    units_->Enable(!japanese);
}

int SettingsDialog::SelectedLanguage() const {
    return languages_->FindByName(language_->GetStringSelection()).info.Language;
}

// wx sends this event as the dialog is shown, so the record is loaded later than the controls and
// before the proxy button can hand it on.
void SettingsDialog::OnInitDialog(wxInitDialogEvent&) {
    // A record with missing keys keeps what was read; the defaults otherwise.
    proxy_.Load(store_->Config(), *secrets_);
}

void SettingsDialog::OnLanguageSelected(wxCommandEvent& event) {
    UpdateUnitsChoice();
    event.Skip();
}

// The second dialog works on its own copy, so its Cancel leaves proxy_ alone. Its OK changes only
// proxy_ in memory; the stores see it in OnOk.
void SettingsDialog::OnProxyButton(wxCommandEvent&) {
    ProxyServerDialog dialog(nullptr, ProxyServerDialog::kDialogId, _("Proxy Server Settings"));
    dialog.SetProxyConfig(proxy_);
    if (dialog.ShowModal() == wxID_OK)
        proxy_ = dialog.GetProxyConfig();
}

// The views, rulers and pages of an open scan follow new units at once, which
// takes a while for a large scan: they change once the dialog has left the
// screen, under a message over its parent that says what runs.
int SettingsDialog::ShowModal() {
    const int result = wxDialog::ShowModal();
    // The exchange empties the member, so showing the same dialog again and cancelling can't apply
    // an old choice. The named message object lives to the end of the block and so covers both the
    // change and the write.
    if (const std::optional<int> units = std::exchange(pendingUnits_, std::nullopt)) {
        const BusyMessage busy(_("Applying units..."), GetParent());
        UnitsSelector::GetInstance().SetUnitSystem(*units);
        WriteUnits(store_->Config(), *units);
    }
    return result;
}

void SettingsDialog::OnOk(wxCommandEvent& event) {
    wxConfigBase& config = store_->Config();

    const int language = SelectedLanguage();
    // Three cases store nothing: no known language selected, the selection the dialog opened with,
    // and the language already stored. The last one keeps a second OK on the same dialog from
    // repeating the message, since shownLanguage_ is not updated here.
    if (language != -1 && language != shownLanguage_ && language != ReadLanguage(config)) {
        WriteLanguage(config, language);
        wxMessageBox(_("This language setting will take effect after the next restart of this application."),
                     _("Language Selection"), wxOK | wxICON_INFORMATION);
    }

    // Compares the selected text with the same translation that filled the list; anything else, an
    // empty selection included, counts as metric.
    const int units = units_->GetStringSelection().IsSameAs(_("Imperial"), false) ? UnitsSelector::Imperial
                                                                                  : UnitsSelector::Metric;
    // Only a real change is parked, so an unchanged choice neither notifies the observers nor
    // writes the key.
    if (units != UnitsSelector::GetInstance().GetUnitSystem())
        pendingUnits_ = units;

    proxy_.Save(config, *secrets_);

    for (unsigned int item = 0; item < modules_->GetCount(); ++item) {
        // Reverses the cast made in CreateControls, going through the pointer-sized integer before
        // narrowing to 32 bits.
        const auto id = static_cast<std::int32_t>(reinterpret_cast<wxIntPtr>(modules_->GetClientData(item)));
        if (!App::Modules::GetInstance().Contains(id))
            continue;
        // The state is set first because WriteModuleStates writes what the module itself holds.
        App::Modules::GetInstance().SetEnabled(id, modules_->IsChecked(item));
        WriteModuleStates(config, kModulesGroup, *FindModule(id));
    }
    // Lets the dialog's own OK handling run, which ends the modal loop; without it the dialog
    // would stay open.
    event.Skip();
}
