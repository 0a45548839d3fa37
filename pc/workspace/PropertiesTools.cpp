/*
 * Builds the page for reports, exports and the preview picture, and forwards its buttons to
 * others. Report and export clicks call functions that the main window has placed in
 * WorkspaceCommands; a function that is not set makes the click do nothing and leaves the button
 * disabled. The preview takes a longer path: an image is grabbed from the render view, stored in
 * the model and read back from there for display.
 */
#include "pc/workspace/PropertiesTools.h"

#include "base/model/Model.h"
#include "common/Log.h"
#include "pc/workspace/PreviewBitmap.h"
#include "pc/workspace/WorkspaceCommands.h"
#include "pc/wx/FontLabel.h"
#include "pc/wx/VtkWindowMixIn.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace {

// The report generator's numbers of the two formats offered here.
constexpr int HtmlFormat = 1;
constexpr int DocFormat = 3;
// Width and height of the preview in pixels, used both for the control and for the image requested
// from the model.
constexpr int PreviewEdge = 96;
// Anti-aliasing frames of the preview grab; the picture shrinks to 96 pixels.
constexpr unsigned GrabFrames = 0;

// True while the 2D or the 3D view is rendering, which is when there is a picture to grab.
bool IsSceneShown() {
    const ModelBase* model = Model::GetInstance();
    return model->Is2DRenderingEnabled() || model->Is3DRenderingEnabled();
}

// The command's answer, false while the main window has not set it.
bool Ask(const std::function<bool()>& query) { return query && query(); }

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(PropertiesTools, PropertiesFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(PropertiesTools, PropertiesFrame)
    EVT_BUTTON(PropertiesTools::ID_GENERATE, PropertiesTools::OnGenerate)
    EVT_BUTTON(PropertiesTools::ID_EXPORT_3D, PropertiesTools::OnExport3D)
    EVT_BUTTON(PropertiesTools::ID_IMAGE_EXPORT, PropertiesTools::OnImageExport)
    EVT_BUTTON(PropertiesTools::ID_SET_PREVIEW, PropertiesTools::OnSetPreview)
    EVT_UPDATE_UI(PropertiesTools::ID_GENERATE, PropertiesTools::OnUpdateGenerate)
    EVT_UPDATE_UI(PropertiesTools::ID_EXPORT_3D, PropertiesTools::OnUpdateExport3D)
    EVT_UPDATE_UI(PropertiesTools::ID_IMAGE_EXPORT, PropertiesTools::OnUpdateImageExport)
    EVT_UPDATE_UI(PropertiesTools::ID_SET_PREVIEW, PropertiesTools::OnUpdateSetPreview)
wxEND_EVENT_TABLE()
    // clang-format on

    PropertiesTools::PropertiesTools(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                     const wxSize& size, long style) {
    Create(parent, id, position, size, style);
}

// The controls come before the size hints, because the sizer computes the minimum size from what
// it contains.
bool PropertiesTools::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                             long style) {
    PropertiesFrame::Create(parent, id, position, size, style);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Stacks the three sections in one vertical sizer. Just the two format buttons and the preview are
// kept as members, since later calls read or change them.
void PropertiesTools::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto heading = [&](const wxString& text) {
        sizer->Add(CreateBoldLabel(this, text), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    };
    auto button = [&](int id, const wxString& text) {
        sizer->Add(new wxButton(this, id, text), 0, wxEXPAND | wxALL, 5);
    };
    auto separator = [&] {
        sizer->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        sizer->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
    };

    heading(_("Report"));
    auto* box = new wxStaticBox(this, wxID_ANY, wxEmptyString);
    auto* formats = new wxStaticBoxSizer(box, wxHORIZONTAL);
    sizer->Add(formats, 0, wxEXPAND | wxALL, 5);
    // wxRB_GROUP starts a new radio group here, and "html" joins it by being created next without
    // that flag. Selecting one therefore clears the other, and "doc" is the initial choice.
    doc_ = new wxRadioButton(box, ID_DOC, "doc", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    doc_->SetValue(true);
    formats->Add(doc_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    html_ = new wxRadioButton(box, ID_HTML, "html");
    html_->SetValue(false);
    formats->Add(html_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    button(ID_GENERATE, _("Generate..."));
    separator();

    heading(_("Export"));
    button(ID_EXPORT_3D, wxString::Format("%s...", _("3D Export")));
    button(ID_IMAGE_EXPORT, _("Image Export..."));
    separator();

    heading(_("Preview"));
    preview_ = new wxStaticBitmap(this, ID_PREVIEW, wxNullBitmap, wxDefaultPosition,
                                  wxSize(PreviewEdge, PreviewEdge), wxBORDER_SUNKEN);
    sizer->Add(preview_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    button(ID_SET_PREVIEW, _("Set from Current View"));
    Init();
}

// Reloads the picture when everything may have changed, as with another scan, and ignores single
// changes. The pointer is null until CreateControls has made the control.
void PropertiesTools::OnModelChanged(int changeType) {
    if (changeType == ModelBase::All && preview_)
        ShowPreview();
}

void PropertiesTools::ShowPreview() {
    const wxImage image = Model::GetInstance()->GetPreviewImage(PreviewEdge);
    // Without a usable image an empty bitmap is set, so the picture of the previous scan doesn't
    // stay on show.
    preview_->SetBitmap(image.IsOk() ? wxBitmap(image) : wxBitmap());
    preview_->Refresh();
}

// Turns the selected radio button into the generator's format number, 3 for "doc" and 1 for
// "html". With neither selected, it logs an error and generates nothing.
void PropertiesTools::OnGenerate(wxCommandEvent&) {
    int format = 0;
    if (doc_->GetValue())
        format = DocFormat;
    else if (html_->GetValue())
        format = HtmlFormat;
    else {
        Log::Write(Log::error, "PropertiesTools", "invalid report output format selected!");
        return;
    }
    if (const auto& generate = WorkspaceCommands::Get().generateReport)
        generate(format);
}

void PropertiesTools::OnExport3D(wxCommandEvent&) {
    // The page passes itself to the command as its argument.
    if (const auto& export3D = WorkspaceCommands::Get().export3D)
        export3D(this);
}

void PropertiesTools::OnImageExport(wxCommandEvent&) {
    if (const auto& show = WorkspaceCommands::Get().showImageExportDialog)
        show();
}

// Needs a view and a successful store in the model before the display changes. ShowPreview then
// reads the picture back from the model, so the page shows what was stored and not the raw grab.
void PropertiesTools::OnSetPreview(wxCommandEvent&) {
    const auto& getView = WorkspaceCommands::Get().getViewMixIn;
    VtkWindowMixIn* view = getView ? getView() : nullptr;
    if (view && SetPreviewImage(*Model::GetInstance(), view->GrabImage(GrabFrames)))
        ShowPreview();
}

void PropertiesTools::OnUpdateGenerate(wxUpdateUIEvent& event) {
    event.Enable(Ask(WorkspaceCommands::Get().canGenerateReport));
}

void PropertiesTools::OnUpdateExport3D(wxUpdateUIEvent& event) {
    event.Enable(Ask(WorkspaceCommands::Get().is3DViewShown));
}

void PropertiesTools::OnUpdateImageExport(wxUpdateUIEvent& event) {
    event.Enable(Ask(WorkspaceCommands::Get().canExportImages));
}

// Setting a preview changes the scan, so the button needs edits that can be kept as well as a view
// to take the picture from.
void PropertiesTools::OnUpdateSetPreview(wxUpdateUIEvent& event) {
    event.Enable(Model::GetInstance()->EditsCanBeKept() && IsSceneShown());
}
