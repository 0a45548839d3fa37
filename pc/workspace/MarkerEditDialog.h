#pragma once

#include <wx/dialog.h>

#include <array>

namespace HDF {
class AnnotationItem;
class DrillHole;
} // namespace HDF
using HDF::AnnotationItem;
using HDF::DrillHole;
class wxKeyEvent;
class wxSpinEvent;
class wxSpinCtrlDbl;
class wxStaticText;
class wxTextCtrl;

// The modal dialog that edits one marker of the open scan: its position
// (X, Y and, for an annotation, Z) in display units on the unit's increment
// grid, and its annotation text. The caller fills it from a record, shows it
// and, after OK, lets it write the values back into the record.
class MarkerEditDialog : public wxDialog {
public:
    enum Ids { ID = 13700, ID_X = 13701, ID_Y = 13702, ID_Z = 13703, ID_TEXT = 13704 };

    MarkerEditDialog() = default;
    MarkerEditDialog(wxWindow* parent, wxWindowID id = ID, const wxString& caption = _("Edit Marker"),
                     const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxString& caption = _("Edit Marker"),
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE);

    // The label becomes the title.
    void SetAnnotation(const wxString& label, const AnnotationItem& annotation);
    void SetDrillhole(const wxString& label, const DrillHole& drillhole);
    // The text always; the position only when the dialog had scan data to
    // bound it, and a record without position keeps none while its missing
    // coordinates were left at 0.
    void ApplyToAnnotation(AnnotationItem& annotation) const;
    void ApplyToDrillhole(DrillHole& drillhole) const;

    wxSpinCtrlDbl* GetSpinCtrl(int axis) const { return spins_[axis]; }
    wxTextCtrl* GetTextCtrl() const { return text_; }

private:
    struct Axis {
        bool enabled = false;
        double increment = 1.0; // display units
        double mmPerUnit = 1.0;
        double lower = 0.0, upper = 0.0; // mm
        const char* format = "%.0f";
    };

    void CreateControls();
    void UpdateControls();
    void SetMarker(const wxString& label, const std::string& text, std::array<double, 3> position,
                   bool withZ);
    // The entered position in mm: an edited field's value on the increment
    // grid, the record's exact value where the user left the field alone;
    // false when the record's missing position should stay missing or
    // nothing may be written.
    bool EnteredPosition(std::array<double, 3>& position) const;
    // Centred over the main window, not over the narrow side-bar page that
    // owns the dialog.
    void CentreOverMainWindow();

    // Hands over text still being typed in a field when OK is pressed.
    bool TransferDataFromWindow() override;
    void OnInitDialog(wxInitDialogEvent& event);
    void OnSpinChanged(wxSpinEvent& event);
    void OnTextKeyDown(wxKeyEvent& event);

    wxString label_;
    wxString annotation_;
    std::array<double, 3> position_{}; // mm; NaN where the record has none
    std::array<Axis, 3> axes_{};
    bool bounded_ = false;         // the controls got the scan's bounds
    std::array<bool, 3> edited_{}; // the user changed the field's value

    std::array<wxStaticText*, 3> names_{};
    std::array<wxSpinCtrlDbl*, 3> spins_{};
    std::array<wxStaticText*, 3> units_{};
    wxTextCtrl* text_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MarkerEditDialog);
    wxDECLARE_EVENT_TABLE();
};
