#pragma once

#include "pc/workspace/PropertiesFrame.h"

class wxRadioButton;
class wxStaticBitmap;
class wxUpdateUIEvent;

// The side bar's last page: the report (format and "Generate..."), the 3D
// and image exports, and the open scan's preview picture, which it can set
// from the render view. The work is done by the main window
// (WorkspaceCommands) and the model.
class PropertiesTools : public PropertiesFrame {
public:
    enum Ids {
        ID = 12500,
        ID_DOC = 12501,
        ID_HTML = 12502,
        ID_GENERATE = 12503,
        ID_EXPORT_3D = 12505,
        ID_IMAGE_EXPORT = 12506,
        ID_PREVIEW = 12507,
        ID_SET_PREVIEW = 12508
    };

    PropertiesTools() = default;
    PropertiesTools(wxWindow* parent, wxWindowID id = ID, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    // Shows the open scan's preview again on All.
    void OnModelChanged(int changeType) override;

private:
    void CreateControls();
    void ShowPreview();

    void OnGenerate(wxCommandEvent& event);
    void OnExport3D(wxCommandEvent& event);
    void OnImageExport(wxCommandEvent& event);
    void OnSetPreview(wxCommandEvent& event);
    void OnUpdateGenerate(wxUpdateUIEvent& event);
    void OnUpdateExport3D(wxUpdateUIEvent& event);
    void OnUpdateImageExport(wxUpdateUIEvent& event);
    void OnUpdateSetPreview(wxUpdateUIEvent& event);

    wxRadioButton* doc_ = nullptr;
    wxRadioButton* html_ = nullptr;
    wxStaticBitmap* preview_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(PropertiesTools);
    wxDECLARE_EVENT_TABLE();
};
