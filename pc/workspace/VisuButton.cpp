/*
 * Draws and drives a custom push button and two variants, one stepping through options and one
 * toggling open. Mouse and key handlers end in Click, which hands a button event to the virtual
 * Command. A variant's override first updates its own state, stores it in the event and then calls
 * the base, which sends the event, so listeners find the new state in place. Painting is split the
 * same way: the base draws face, label and focus, and the variant adds its decoration.
 */
#include "pc/workspace/VisuButton.h"

#include "pc/shell/ReadableColours.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(VisuButton, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(VisuButtonOptions, VisuButton);
wxIMPLEMENT_DYNAMIC_CLASS(VisuButtonPopup, VisuButton);

namespace {
const wxColour DisabledText(178, 178, 178);
const wxColour DisabledMark(102, 102, 102);
const wxColour Highlight(255, 0, 0);
// Pixels the label is moved right of the face's left edge.
constexpr int LabelIndent = 15;
// Pixels between the face's edge and the focus frame.
constexpr int FocusInset = 3;
} // namespace

VisuButton::VisuButton(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                       long style) {
    Create(parent, id, position, size, style);
}

bool VisuButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                        long style) {
    if (!wxControl::Create(parent, id, position, size, style, wxDefaultValidator, wxControlNameStr))
        return false;
    font_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font_.SetPointSize(10);
    // wxAutoBufferedPaintDC needs this style. It also tells the toolkit that OnPaint covers the
    // whole area, so the background is not erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VisuButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &VisuButton::OnLeftDown, this);
    // The toolkit reports the second of two quick presses as a double click;
    // to the user it is a press like any other.
    Bind(wxEVT_LEFT_DCLICK, &VisuButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &VisuButton::OnLeftUp, this);
    Bind(wxEVT_LEAVE_WINDOW, &VisuButton::OnLeave, this);
    Bind(wxEVT_KEY_DOWN, &VisuButton::OnKeyDown, this);
    // The face shows whether the keys reach the button.
    Bind(wxEVT_SET_FOCUS, &VisuButton::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &VisuButton::OnFocus, this);
    return true;
}

bool VisuButton::Enable(bool enable) {
    // False means the state was already as asked, so nothing has to be repainted.
    if (!wxControl::Enable(enable))
        return false;
    Refresh();
    return true;
}

// Keeps the current size as the best one and replaces only negative parts: -1 by 30 becomes 100 by
// 30.
wxSize VisuButton::DoGetBestSize() const {
    wxSize size = GetSize();
    if (size.x < 0)
        size.x = 100;
    if (size.y < 0)
        size.y = 40;
    return size;
}

wxColour VisuButton::TextColour() const {
    return IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT) : DisabledText;
}

void VisuButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect = GetClientRect();
    const wxColour face = IsHighlighted() ? Highlight : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // The theme's text colour may be too light for the red of a chosen button.
    const wxColour text = ReadableTextColour(face, TextColour());
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(text, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(rect);
    const wxString label = GetLabelText();
    if (!label.empty()) {
        dc.SetFont(font_);
        dc.SetTextForeground(text);
        dc.DrawLabel(label, wxRect(rect.x + LabelIndent, rect.y, rect.width, rect.height),
                     wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    // Drawn before the focus frame, which therefore lies on top. A decoration may leave its own
    // pen and brush in the DC, so the frame sets both again.
    DrawDecoration(dc, rect);
    if (HasFocus()) {
        // In the text colour, which stays readable on the red of a chosen
        // button; the theme's focus ring may not.
        dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // Deflates a copy on all sides: a face of 100 by 40 gets a frame of 94 by 34.
        dc.DrawRectangle(wxRect(rect).Deflate(FocusInset));
    }
}

// Only arms the button; the click itself waits for the release.
void VisuButton::OnLeftDown(wxMouseEvent&) {
    if (IsEnabled())
        pressed_ = true;
    Refresh();
}

void VisuButton::OnLeftUp(wxMouseEvent&) {
    // A release counts only after a press here that was not cancelled by leaving. The flag is
    // cleared before Click, so listeners already see the button as no longer pressed.
    if (pressed_) {
        pressed_ = false;
        Click();
    }
    Refresh();
}

bool VisuButton::IsActivationKey(int keyCode) {
    switch (keyCode) {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_SPACE:
    case WXK_NUMPAD_ENTER:
        return true;
    default:
        return false;
    }
}

// Carries the id and the sender, so listeners can tell buttons apart. Command is virtual, which is
// how a variant gets to change its state before the event goes out.
void VisuButton::Click() {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    Command(click);
}

void VisuButton::OnKeyDown(wxKeyEvent& event) {
    // Skipping passes unused keys on, so that Tab, for one, can still move the focus. A key held
    // with a modifier is not a press.
    if (!IsActivationKey(event.GetKeyCode()) || event.HasAnyModifiers() || !IsEnabled()) {
        event.Skip();
        return;
    }
    Click();
    Refresh();
}

// Skipped so that the toolkit's own focus handling still runs.
void VisuButton::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

void VisuButton::OnLeave(wxMouseEvent&) {
    pressed_ = false;
    Refresh();
}

// Sends no event, so setting the selection from code does not look like a click to listeners.
void VisuButtonOptions::SetSelection(int selection) {
    if (selection == selection_ || selection < 0 || selection >= optionCount_)
        return;
    selection_ = selection;
    Refresh();
}

void VisuButtonOptions::Command(wxCommandEvent& event) {
    // Wraps around: with two options 0 goes to 1 and 1 back to 0. The count must stay above zero
    // for the modulo. The repaint comes from the mouse or key handler after Click, so a direct
    // caller of Command has to refresh the button itself.
    selection_ = (selection_ + 1) % optionCount_;
    event.SetInt(selection_);
    VisuButton::Command(event);
}

void VisuButtonOptions::DrawDecoration(wxDC& dc, const wxRect& rect) {
    constexpr int Pitch = 13; // pixels between the dots' centres
    constexpr int Radius = 5;
    for (int i = 0; i < optionCount_; ++i) {
        wxColour colour = DisabledText;
        if (i == selection_)
            colour = IsEnabled() ? *wxBLACK : DisabledMark;
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        const int x = rect.x + rect.width - 16;
        // Centres the column of dots vertically. With height 40 and two options the first centre
        // is (40 - 26 + 13) / 2 = 13 and the second 26, on either side of the middle at 20.
        const int y = rect.y + (rect.height - optionCount_ * Pitch + Pitch) / 2 + Pitch * i;
        dc.DrawCircle(x, y, Radius);
    }
}

// Changes state and face without sending an event, unlike a click.
void VisuButtonPopup::SetOpen(bool open) {
    open_ = open;
    Refresh();
}

void VisuButtonPopup::Command(wxCommandEvent& event) {
    // Toggled before the base sends the event, so IsOpen and the event's value agree for
    // listeners.
    open_ = !open_;
    event.SetInt(open_ ? 1 : 0);
    VisuButton::Command(event);
}

void VisuButtonPopup::DrawDecoration(wxDC& dc, const wxRect& rect) {
    const int end = rect.x + rect.width;
    const int middle = rect.height / 2;
    // A triangle pointing right, placed from the right edge: on a face of 100 by 40 its corners
    // are (81, 15), (89, 20) and (81, 25).
    const wxPoint corners[] = {{end - 19, middle - 5}, {end - 11, middle}, {end - 19, middle + 5}};
    const wxColour colour = IsEnabled() ? *wxBLACK : DisabledMark;
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawPolygon(3, corners);
}
