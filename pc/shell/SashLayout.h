#pragma once

#include <optional>

// Where a splitter's sash stands as the user last chose it: the position he
// gave it and the splitter's length then. A change of the length moves the
// sash by the gravity's share of the change, counted from that choice, so
// that a window made small for a while squeezes the panes only while it is
// small: grown back, it shows the layout chosen, where moving the sash step
// by step would keep every squeeze.
class SashLayout {
public:
    // gravity: the share of a change of length the first pane takes (0..1);
    // minimumPane: the least size of either pane; sashSize: the sash's own.
    SashLayout(double gravity, int minimumPane, int sashSize);

    // The user put the sash at position in a splitter of that length.
    void Choose(int position, int length);
    // Forgets the choice, as when the sash is set from outside (the stored
    // settings); until the next choice the sash moves as the splitter has it.
    void Forget() { chosen_.reset(); }
    bool IsChosen() const { return chosen_.has_value(); }

    // The position the choice means at the length, as far as it leaves the
    // first pane its least size, beyond the length when the splitter is
    // smaller than the choice needs. Requires a choice.
    int Wanted(int length) const;
    // Whether a sash at position leaves both panes of a splitter of that
    // length their least size.
    bool Fits(int position, int length) const;
    // The position at the length within the splitter: both panes at least
    // their least size, the first pane first where the length has no room
    // for both. Requires a choice.
    int Fitted(int length) const;

private:
    struct Choice {
        int position;
        int length;
    };

    // The last position that leaves the second pane its least size.
    int Last(int length) const;

    double gravity_;
    int minimumPane_;
    int sashSize_;
    std::optional<Choice> chosen_;
};
