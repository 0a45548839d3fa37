#pragma once

#include "base/export/ImageFactory.h"
#include "pc/wx/WxVtkImage.h"

#include <wx/dialog.h>

#include <memory>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxDirPickerCtrl;
class wxTextCtrl;
class WxImagePanel;

// Saves chosen views of the open scan as image files through the image
// factory, with a live preview of the 2D layout. The settings of the last
// export are remembered per scan kind (quick scans apart) until the program
// ends.
class ImageExportDialog : public wxDialog {
public:
    enum : int {
        ID_DIALOG = 14000,
        ID_PREFIX = 14001,
        ID_SAVE = 14002,
        ID_FILE_TYPE = 14003,
        ID_FOLDER = 14004,
        ID_CURRENT_VIEW = 14005,
        ID_TOP_VIEW = 14006,
        ID_CUTPLANE_X = 14007,
        ID_CUTPLANE_Y = 14008,
        ID_PREVIEW = 14010,
        ID_EM_DATA = 14011,
    };
    // EnableControls states.
    static constexpr int kIdle = -1;
    static constexpr int kBusy = 0;

    using Settings = ImageFactory::ExportSettings;

    ImageExportDialog();
    // Without a factory there is no preview and "Save" does nothing. show3D
    // makes the current view the 3D one.
    ImageExportDialog(wxWindow* parent, std::shared_ptr<ImageFactory> factory, bool show3D,
                      wxWindowID id = ID_DIALOG, const wxString& caption = _("Save Images"),
                      const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(640, 480),
                      long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, std::shared_ptr<ImageFactory> factory, bool show3D,
                wxWindowID id = ID_DIALOG, const wxString& caption = _("Save Images"),
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(640, 480),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    bool IsOffscreenSupported() const;

    int GetSelectedViews() const;
    Settings GetSettings();
    void SetSettings(const Settings& settings);
    void ApplyViewFlags(int views);
    int GetImageType() const;
    void SetImageType(int type);
    void EnableControls(int state);
    void UpdatePreview();

    // The preview as last drawn; empty without a factory and until the
    // dialog's first paint.
    const wxImage& GetPreviewImage() const { return preview_; }

private:
    void CreateControls();
    bool IsQuickScan() const;
    // The EM view can be exported: module enabled, scan with EM data.
    bool CanExportEM() const;
    Settings& RememberedSettings();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnViewSelected(wxCommandEvent& event);
    void OnPrefixChanged(wxCommandEvent& event);
    void OnPreviewSize(wxSizeEvent& event);
    void OnPreviewPaint(wxPaintEvent& event);
    void DrawFirstPreview();

    std::shared_ptr<ImageFactory> factory_;
    int scanKind_ = 0;
    bool show3D_ = false;
    // The preview is drawn once the dialog is on the screen, and from then
    // on whenever the choices change.
    enum class Preview { awaitingPaint, queued, drawn };
    Preview previewState_ = Preview::awaitingPaint;
    Settings settings_;
    WxVtkImage preview_;

    wxCheckBox* currentView_ = nullptr;
    wxCheckBox* topView_ = nullptr;
    wxCheckBox* cutplaneX_ = nullptr;
    wxCheckBox* cutplaneY_ = nullptr;
    wxCheckBox* emData_ = nullptr;
    WxImagePanel* previewPanel_ = nullptr;
    wxDirPickerCtrl* folder_ = nullptr;
    wxTextCtrl* prefix_ = nullptr;
    wxChoice* fileType_ = nullptr;
    wxButton* save_ = nullptr;
    wxButton* cancel_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
