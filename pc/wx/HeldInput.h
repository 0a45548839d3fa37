#pragma once

// What becomes of the keys and clicks the user makes while long work runs
// on the GUI thread, as the busy message decides it.
// - kept, the default: the window handles them after the work, as if made
//   then; work that cannot be stopped ends by itself, and what the user
//   asked for is still meant.
// - dropped: the work can be stopped with Esc. From the first time the work
//   asks whether to stop, Esc pressed stops it, and everything the user does
//   until the message has gone is thrown away: it was made while the window
//   could not answer, and the Esc must not answer the box that may follow.
class HeldInput {
public:
    enum class Rule { kept, dropped };

    explicit HeldInput(Rule rule) : rule_(rule) {}

    // The work asks whether to stop. True where Esc stops it: the input
    // pending now is dropped, and Esc is watched from now on.
    bool Ask() {
        asked_ = rule_ == Rule::dropped;
        return asked_;
    }
    // Whether the input pending when the message has gone is dropped.
    bool DroppedAtEnd() const { return asked_; }

private:
    Rule rule_;
    bool asked_ = false;
};
