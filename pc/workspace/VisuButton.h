#pragma once

#include <wx/control.h>

class wxDC;

// An owner-drawn push button of the side bar: a framed face with its label
// moved 15 pixels right, red while highlighted. A click is a press and a
// release on the enabled button without leaving it in between, or Space or
// Enter while it has the keyboard focus, which its face shows.
class VisuButton : public wxControl {
public:
    VisuButton() = default;
    VisuButton(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    virtual bool IsPressed() const { return pressed_; }
    virtual bool IsHighlighted() const { return IsPressed(); }
    virtual void DrawDecoration(wxDC& /*dc*/, const wxRect& /*rect*/) {}

    bool Enable(bool enable = true) override;

    // The keys that press a focused button, as they press GTK's own.
    static bool IsActivationKey(int keyCode);

protected:
    wxSize DoGetBestSize() const override;
    // The text colour of the face: the system's button text, grey when disabled.
    wxColour TextColour() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    // Hands a click to the command operation of the button's kind.
    void Click();

    wxFont font_;
    bool pressed_ = false;

    wxDECLARE_DYNAMIC_CLASS(VisuButton);
};

// Cycles through a few options on each click, shown as a column of dots; the
// click event carries the new selection.
class VisuButtonOptions : public VisuButton {
public:
    VisuButtonOptions() = default;
    using VisuButton::VisuButton;

    int GetSelection() const { return selection_; }
    // Out-of-range and unchanged selections are ignored.
    void SetSelection(int selection);
    int GetOptionCount() const { return optionCount_; }

    void Command(wxCommandEvent& event) override;
    void DrawDecoration(wxDC& dc, const wxRect& rect) override;

private:
    int optionCount_ = 2;
    int selection_ = 0;

    wxDECLARE_DYNAMIC_CLASS(VisuButtonOptions);
};

// Opens and closes the property page it belongs to; shows a triangle and
// stays highlighted while open. The click event carries 1 when now open.
class VisuButtonPopup : public VisuButton {
public:
    VisuButtonPopup() = default;
    using VisuButton::VisuButton;

    bool IsHighlighted() const override { return open_ || IsPressed(); }
    bool IsOpen() const { return open_; }
    void SetOpen(bool open);

    void Command(wxCommandEvent& event) override;
    void DrawDecoration(wxDC& dc, const wxRect& rect) override;

private:
    bool open_ = false;

    wxDECLARE_DYNAMIC_CLASS(VisuButtonPopup);
};
