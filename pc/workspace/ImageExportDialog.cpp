/*
 * Lets the user tick views, choose a folder, prefix and file type, and hands these to the image
 * factory as a job. Create builds the controls, and the init event then fills them from the
 * settings remembered for the scan kind. Ticking a view or resizing the preview leads to
 * UpdatePreview, which ends by deciding whether Save is available. The first drawing waits for the
 * preview panel's first paint and is queued behind it. Saving reads the controls back, remembers
 * them and runs the job while a busy message is shown.
 */
#include "pc/workspace/ImageExportDialog.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "common/AppModules.h"
#include "common/Log.h"
#include "pc/shell/UserMessage.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/FileDialog.h"
#include "pc/wx/WxImagePanel.h"

#include <vtkImageData.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

namespace {

// Used only to ask whether at least one view is ticked. It holds both current-view bits, although
// a dialog selects just one of them, depending on show3D_.
constexpr int kAllViews = ImageFactory::CrossSectionX | ImageFactory::CrossSectionY | ImageFactory::TopView |
                          ImageFactory::EMSensor | ImageFactory::Current2D | ImageFactory::Current3D;
// Used for both width and height of the export; the preview takes the size of its panel instead.
constexpr int kExportSize = 2048;

// Kept for the whole program run: the last export's settings per scan kind.
struct Remembered {
    ImageFactory::ExportSettings imageScans;
    ImageFactory::ExportSettings quickScans;
    // Set when the first dialog is created, so that later dialogs keep the user's last choice of
    // views. Folders are not covered by it; SetSettings fills those in.
    bool defaultsSet = false;
};

// Returns the one record shared by all dialogs, by reference, so a change made through it is seen
// by the next dialog.
Remembered& GetRemembered() {
    static Remembered remembered;
    return remembered;
}

// Null when no scan is open, so callers test the result first.
std::shared_ptr<HDF::Scan> GetOpenScan() { return Model::GetInstance()->GetCurrentScan(); }

// The open scan's folder, else the user's documents.
wxString GetDefaultFolder() {
    if (const auto scan = GetOpenScan()) {
        wxFileName file(wxString::FromUTF8(scan->GetFileName()));
        file.MakeAbsolute();
        return file.GetPath(wxPATH_GET_VOLUME);
    }
    return wxStandardPaths::Get().GetDocumentsDir();
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ImageExportDialog, wxDialog)
    EVT_INIT_DIALOG(ImageExportDialog::OnInitDialog)
    EVT_BUTTON(ImageExportDialog::ID_SAVE, ImageExportDialog::OnSave)
    EVT_CHECKBOX(ImageExportDialog::ID_CURRENT_VIEW, ImageExportDialog::OnViewSelected)
    EVT_CHECKBOX(ImageExportDialog::ID_TOP_VIEW, ImageExportDialog::OnViewSelected)
    EVT_CHECKBOX(ImageExportDialog::ID_CUTPLANE_X, ImageExportDialog::OnViewSelected)
    EVT_CHECKBOX(ImageExportDialog::ID_CUTPLANE_Y, ImageExportDialog::OnViewSelected)
    EVT_CHECKBOX(ImageExportDialog::ID_EM_DATA, ImageExportDialog::OnViewSelected)
    EVT_TEXT(ImageExportDialog::ID_PREFIX, ImageExportDialog::OnPrefixChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    ImageExportDialog::ImageExportDialog() = default;

ImageExportDialog::ImageExportDialog(wxWindow* parent, std::shared_ptr<ImageFactory> factory, bool show3D,
                                     wxWindowID id, const wxString& caption, const wxPoint& position,
                                     const wxSize& size, long style) {
    Create(parent, std::move(factory), show3D, id, caption, position, size, style);
}

// Builds the controls before sizing, because the sizer's contents give the dialog its size. The
// scan kind is read once here and decides which remembered record is used and whether the Y cross
// section is offered. No view is ticked yet; that waits for OnInitDialog.
bool ImageExportDialog::Create(wxWindow* parent, std::shared_ptr<ImageFactory> factory, bool show3D,
                               wxWindowID id, const wxString& caption, const wxPoint& position,
                               const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, id, caption, position, size, style);
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Remembered& remembered = GetRemembered();
    if (!remembered.defaultsSet) {
        remembered.defaultsSet = true;
        remembered.imageScans.views = ImageFactory::Current2D | ImageFactory::TopView |
                                      ImageFactory::CrossSectionX | ImageFactory::CrossSectionY |
                                      ImageFactory::EMSensor;
        // Quick scans start without the Y cross section, which ApplyViewFlags disables for them,
        // and without the EM view.
        remembered.quickScans.views =
            ImageFactory::Current2D | ImageFactory::TopView | ImageFactory::CrossSectionX;
    }
    Fit();
    Centre(wxBOTH);
    SetMinSize(GetBestVirtualSize());
    factory_ = std::move(factory);
    show3D_ = factory_ && show3D;
    if (const auto scan = GetOpenScan())
        scanKind_ = scan->scanKind;
    return true;
}

// Lays out the views and preview in row 0, which takes any extra height, then folder, prefix and
// file type in rows 1 to 3 and the buttons in row 4. The file type list stays empty until
// OnInitDialog.
void ImageExportDialog::CreateControls() {
    auto* sizer = new wxGridBagSizer(0, 0);
    sizer->SetEmptyCellSize(wxSize(10, 10));
    SetSizer(sizer);

    auto* box = new wxStaticBox(this, wxID_ANY, _("Select views"));
    auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    sizer->Add(boxSizer, wxGBPosition(0, 0), wxGBSpan(1, 6), wxEXPAND | wxALL, 5);
    auto* views = new wxGridBagSizer(0, 0);
    views->SetEmptyCellSize(wxSize(10, 20));
    boxSizer->Add(views, 1, wxEXPAND);

    // The check boxes are children of the static box, not of the dialog. Their clicks still reach
    // the dialog's event table because command events travel up through the parents.
    auto addCheckBox = [&](int id, const wxString& label, const wxString& name, int row) {
        auto* checkBox =
            new wxCheckBox(box, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, name);
        checkBox->SetValue(false);
        views->Add(checkBox, wxGBPosition(row, 0), wxGBSpan(1, 1), wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return checkBox;
    };
    currentView_ = addCheckBox(ID_CURRENT_VIEW, _(".Current view"), "currentViewSelector", 0);
    topView_ = addCheckBox(ID_TOP_VIEW, _(".Top view"), "topViewSelector", 1);
    cutplaneX_ = addCheckBox(ID_CUTPLANE_X, wxString::Format("%s %s", _(".Cross section"), "X"),
                             "cutplaneXSelector", 2);
    cutplaneY_ = addCheckBox(ID_CUTPLANE_Y, wxString::Format("%s %s", _(".Cross section"), "Y"),
                             "cutplaneYSelector", 3);
    views->Add(new wxStaticLine(box, wxID_STATIC), wxGBPosition(4, 0), wxGBSpan(1, 1), wxEXPAND | wxALL, 5);
    emData_ = addCheckBox(ID_EM_DATA, _(".EM-Sensor"), "emDataSelector", 5);
    previewPanel_ = new WxImagePanel(box, ID_PREVIEW, wxDefaultPosition, wxSize(320, 320), wxBORDER_SIMPLE);
    views->Add(previewPanel_, wxGBPosition(0, 1), wxGBSpan(7, 1), wxEXPAND);
    // The check boxes and the line use rows 0 to 5, and the preview spans rows 0 to 6. Letting the
    // empty row 6 grow keeps the boxes together at the top.
    views->AddGrowableRow(6);
    views->AddGrowableCol(1);

    auto addLabel = [&](const wxString& text, int row) {
        sizer->Add(new wxStaticText(this, wxID_STATIC, text), wxGBPosition(row, 0), wxGBSpan(1, 1),
                   wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    addLabel(_("Directory:"), 1);
    folder_ = new wxDirPickerCtrl(this, ID_FOLDER, wxEmptyString, wxDirSelectorPromptStr, wxDefaultPosition,
                                  wxDefaultSize, wxDIRP_DIR_MUST_EXIST | wxDIRP_USE_TEXTCTRL);
    sizer->Add(folder_, wxGBPosition(1, 1), wxGBSpan(1, 5), wxEXPAND | wxALL, 5);
    addLabel(_("File name prefix:"), 2);
    prefix_ = new wxTextCtrl(this, ID_PREFIX);
    sizer->Add(prefix_, wxGBPosition(2, 1), wxGBSpan(1, 5), wxEXPAND | wxALL, 5);
    addLabel(_("File type:"), 3);
    fileType_ = new wxChoice(this, ID_FILE_TYPE);
    sizer->Add(fileType_, wxGBPosition(3, 1), wxGBSpan(1, 5), wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    save_ = new wxButton(this, ID_SAVE, _("Save"));
    cancel_ = new wxButton(this, wxID_CANCEL, _("Cancel"));
    buttons->Add(save_, 0, wxALL, 5);
    buttons->Add(cancel_, 0, wxALL, 5);
    sizer->Add(buttons, wxGBPosition(4, 1), wxGBSpan(1, 5), wxALIGN_RIGHT | wxALL, 5);
    sizer->AddGrowableRow(0);
    sizer->AddGrowableCol(1);

    // Size and paint events do not travel up to the parent as command events do, so they are bound
    // on the panel itself.
    previewPanel_->Bind(wxEVT_SIZE, &ImageExportDialog::OnPreviewSize, this);
    previewPanel_->Bind(wxEVT_PAINT, &ImageExportDialog::OnPreviewPaint, this);
}

bool ImageExportDialog::IsOffscreenSupported() const { return factory_ && factory_->IsOffscreenSupported(); }

// Goes by the kind recorded in Create, whereas CanExportEM asks the open scan on each call.
bool ImageExportDialog::IsQuickScan() const { return scanKind_ == HDF::QuickScan; }

bool ImageExportDialog::CanExportEM() const {
    if (!App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA))
        return false;
    const auto scan = GetOpenScan();
    return scan && scan->HasEMData();
}

// Returns the shared record itself, not a copy, so that the assignment in OnSave outlasts the
// dialog.
ImageFactory::ExportSettings& ImageExportDialog::RememberedSettings() {
    return IsQuickScan() ? GetRemembered().quickScans : GetRemembered().imageScans;
}

// The order of the entries is the index that GetImageType and SetImageType use: 0 for PNG, 1 for
// JPEG, 2 for bitmap. They must be added before SetSettings, which selects one of them. Skipping
// the event lets wxDialog do its own initialisation.
void ImageExportDialog::OnInitDialog(wxInitDialogEvent& event) {
    fileType_->Append(wx::GetFileTypeDescription("PNG", "png"));
    fileType_->Append(wx::GetFileTypeDescription("JPEG", "jpeg"));
    fileType_->Append(wx::GetFileTypeDescription("Bitmap", "bmp"));
    SetSettings(RememberedSettings());
    event.Skip();
}

void ImageExportDialog::SetSettings(const Settings& settings) {
    Remembered& remembered = GetRemembered();
    // Mends both records, whichever is about to be used: an empty folder or one deleted since the
    // last export becomes the default folder. Settings passed as a separate copy keep their folder
    // as it is.
    for (Settings* record : {&remembered.imageScans, &remembered.quickScans}) {
        if (!wxFileName::DirExists(record->folder))
            record->folder = GetDefaultFolder();
    }
    // Read after the folders above, which may be the record given.
    settings_ = settings;
    // The remembered base name is not put into the prefix field; UpdatePreview fills an empty
    // prefix from the scan's file name.
    ApplyViewFlags(settings_.views);
    folder_->SetPath(settings_.folder);
    SetImageType(settings_.imageType);
}

// Ticks the boxes from a set of view bits and refreshes once at the end, since SetValue sends no
// click event. Either current-view bit ticks the same box. On a quick scan, Current2D with
// CrossSectionY ticks only the current view, and the Y box is cleared and disabled.
void ImageExportDialog::ApplyViewFlags(int views) {
    wxWindowUpdateLocker frozen(this);
    currentView_->SetValue((views & (ImageFactory::Current2D | ImageFactory::Current3D)) != 0);
    topView_->SetValue((views & ImageFactory::TopView) != 0);
    cutplaneX_->SetValue((views & ImageFactory::CrossSectionX) != 0);
    cutplaneY_->Enable(!IsQuickScan());
    cutplaneY_->SetValue(!IsQuickScan() && (views & ImageFactory::CrossSectionY) != 0);
    const bool moduleEnabled = App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA);
    // Without the module the box is hidden; with the module but no EM data in the scan it stays
    // visible and disabled.
    emData_->Show(moduleEnabled);
    const bool em = CanExportEM();
    emData_->Enable(em);
    emData_->SetValue(em && (views & ImageFactory::EMSensor) != 0);
    UpdatePreview();
}

// Rebuilds the view bits from the boxes. The current view depends on this dialog's show3D_, not on
// the bit that ticked it: a remembered Current2D comes back as Current3D when the dialog was
// opened for 3D.
int ImageExportDialog::GetSelectedViews() const {
    int views = 0;
    if (currentView_->IsChecked())
        views |= show3D_ ? ImageFactory::Current3D : ImageFactory::Current2D;
    if (topView_->IsChecked())
        views |= ImageFactory::TopView;
    if (cutplaneX_->IsChecked())
        views |= ImageFactory::CrossSectionX;
    if (cutplaneY_->IsChecked())
        views |= ImageFactory::CrossSectionY;
    if (emData_->IsChecked() && CanExportEM())
        views |= ImageFactory::EMSensor;
    return views;
}

// Gives 0 while nothing is selected, as before OnInitDialog has filled the list.
int ImageExportDialog::GetImageType() const {
    switch (fileType_->GetSelection()) {
    case 0:
        return ImageFactory::Png;
    case 1:
        return ImageFactory::Jpeg;
    case 2:
        return ImageFactory::Bmp;
    default:
        return 0;
    }
}

// Any type other than JPEG or bitmap, including 0, selects PNG.
void ImageExportDialog::SetImageType(int type) {
    fileType_->SetSelection(type == ImageFactory::Jpeg ? 1 : type == ImageFactory::Bmp ? 2 : 0);
}

// Updates settings_ from the controls and returns a copy, so later changes in the dialog do not
// affect a job already being prepared.
ImageExportDialog::Settings ImageExportDialog::GetSettings() {
    settings_.views = GetSelectedViews();
    settings_.folder = folder_->GetPath();
    settings_.baseName = prefix_->GetValue();
    settings_.width = kExportSize;
    settings_.height = kExportSize;
    settings_.imageType = GetImageType();
    return settings_;
}

// Draws the preview only once the first paint has been dealt with; earlier calls still fill the
// prefix and set the state of the buttons.
void ImageExportDialog::UpdatePreview() {
    wxWindowUpdateLocker frozen(this);
    // Drawn before the dialog's first paint, a large scan's preview kept the
    // dialog's inside unpainted for seconds on a busy machine, showing the
    // main window through its frame.
    if (factory_ && previewState_ == Preview::drawn) {
        const wxSize size = previewPanel_->GetSize();
        preview_.SetImageData(factory_->RenderPreview(size.x, size.y, GetSelectedViews()));
        previewPanel_->SetImage(preview_);
    }
    const auto scan = GetOpenScan();
    // Only an empty prefix is filled, so the user's own text is kept. A scan file "wall.dat" gives
    // "wall". ChangeValue sends no text event, so Save is updated by the call at the end of this
    // method.
    if (scan && prefix_->IsEmpty()) {
        wxFileName file(wxString::FromUTF8(scan->GetFileName()));
        file.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                       wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
        prefix_->ChangeValue(file.GetName());
    }
    EnableControls(kIdle);
}

// Any negative state counts as idle. Save needs more than that: with prefix "wall" and one view
// ticked it is enabled, but clearing the last tick disables it.
void ImageExportDialog::EnableControls(int state) {
    const bool idle = state < 0;
    prefix_->Enable(idle);
    fileType_->Enable(idle);
    cancel_->Enable(idle);
    // A prefix that is no file name would leave the job to pick the names
    // itself, perhaps outside the chosen folder.
    save_->Enable(idle && (GetSelectedViews() & kAllViews) != 0 &&
                  ImageFactory::IsValidFileName(prefix_->GetValue()));
}

void ImageExportDialog::OnViewSelected(wxCommandEvent&) { UpdatePreview(); }

// The prefix affects only whether Save is available, so typing does not redraw the preview.
void ImageExportDialog::OnPrefixChanged(wxCommandEvent&) { EnableControls(kIdle); }

void ImageExportDialog::OnPreviewSize(wxSizeEvent& event) {
    UpdatePreview();
    event.Skip();
}

// The paint is the window manager's sign that the dialog is on the screen;
// the preview follows once everything that paint started is drawn.
void ImageExportDialog::OnPreviewPaint(wxPaintEvent& event) {
    // Moving to queued makes further paints before the drawing harmless: only one call is queued.
    // The event is skipped so that the panel still paints itself.
    if (previewState_ == Preview::awaitingPaint) {
        previewState_ = Preview::queued;
        CallAfter(&ImageExportDialog::DrawFirstPreview);
    }
    event.Skip();
}

void ImageExportDialog::DrawFirstPreview() {
    // Closed meanwhile: a later showing paints anew.
    if (!IsShown()) {
        // Going back to awaitingPaint lets the next paint queue the drawing again; left at queued,
        // the preview would never appear.
        previewState_ = Preview::awaitingPaint;
        return;
    }
    BusyMessage::PaintSettled();
    // The drawing tells no steps, so the message cannot wait to see whether
    // it lasts: on a busy machine a large scan takes seconds.
    const BusyMessage busy(_("Preparing scan data for rendering. Please wait..."), this);
    // Must come before UpdatePreview, which draws only in this state.
    previewState_ = Preview::drawn;
    UpdatePreview();
}

void ImageExportDialog::OnSave(wxCommandEvent&) {
    const Settings settings = GetSettings();
    // Ends quietly with the dialog still open, before anything is remembered, so a folder that
    // does not exist never replaces the remembered one.
    if (!factory_ || !wxFileName::DirExists(settings.folder))
        return;
    // Remembered before the question about existing files, so the choices are kept even if the
    // user declines or the export fails.
    RememberedSettings() = settings;
    ImageFactory::Job job = factory_->CreateJob(settings);
    if (job.TargetsExist() &&
        !App::ConfirmDestruction(_("File(s) already exist. Continue?"), this, _("Replace files")))
        return;
    // Declared outside the block because the block's end removes the busy message before the
    // dialog closes or the error box opens.
    bool written = false;
    {
        // The disabled controls are painted with the message's first paint.
        EnableControls(kBusy);
        // Holds the render views: the export switches the model's EM view
        // settings while it draws.
        const BusyMessage busy(_("Exporting images. Please wait..."), this, BusyMessage::Renders::held,
                               BusyMessage::ShortWork());
        written = job.Run();
        EnableControls(kIdle);
    }
    if (written) {
        // A modal caller receives ID_DIALOG only after a successful export; a failure leaves the
        // dialog open for another try.
        EndModal(ID_DIALOG);
        return;
    }
    // The factory replaces a file only by a complete one, so whatever is in
    // the folder now is whole; the user may pick another folder or name.
    Log::Write(Log::error, "ImageExportDialog", "Failed to save the images.");
    wxMessageBox(_("Failed to save the images!"), _("Error"), wxOK | wxICON_ERROR | wxCENTRE, this);
}
