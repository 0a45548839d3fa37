/*
 * Computes each sash position afresh from the last choice, so rounding and clamping do not add up
 * over many resizes.
 */
#include "pc/shell/SashLayout.h"

#include <algorithm>
#include <cmath>

SashLayout::SashLayout(double gravity, int minimumPane, int sashSize)
    : gravity_(std::clamp(gravity, 0.0, 1.0)), minimumPane_(std::max(0, minimumPane)),
      sashSize_(std::max(0, sashSize)) {}

void SashLayout::Choose(int position, int length) { chosen_ = Choice{position, length}; }

int SashLayout::Wanted(int length) const {
    // Chosen at 300 of 1000 with gravity 0.5, a length of 800 gives 300 + 0.5 * -200 = 200.
    const double moved = chosen_->position + gravity_ * (length - chosen_->length);
    return std::max(minimumPane_, static_cast<int>(std::lround(moved)));
}

bool SashLayout::Fits(int position, int length) const {
    return position >= minimumPane_ && position <= Last(length);
}

int SashLayout::Fitted(int length) const {
    // The minimum is applied last, so it wins where Last falls below it; std::clamp requires
    // ordered bounds.
    return std::max(minimumPane_, std::min(Wanted(length), Last(length)));
}

int SashLayout::Last(int length) const { return length - minimumPane_ - sashSize_; }
