/*
 * Computes the 2D view's positions from the scan's sizes and offsets by plain arithmetic, keeping
 * no state.
 */
#include "base/model/Layout2D.h"

#include <cmath>

Layout2D Layout2D::Compute(const Inputs& in) {
    const double s1 = in.scanSize[0];
    const double s2 = in.scanSize[1];
    const double s3 = in.scanSize[2];
    const double p2 = in.sampleDistance;
    const double offX = in.scanOffsetX;
    const double t = in.totalDepthOffset;
    Layout2D l;
    // Cut to whole millimetres: a shift of 3.7 gives 13.
    l.g = std::trunc(in.stageShiftX + 10.0);
    l.a = p2 / 2 - offX;
    l.d = in.quickScan ? p2 / 2 : p2 / 2 - offX;
    // In a quick scan the halves of p2 cancel, leaving s2 - offX, where sectionLineX ends.
    l.e = in.quickScan ? l.a + s2 - p2 / 2 : l.a + s2 + l.g - in.stageShiftX + s1;
    l.f = l.g + l.d + s3 - in.stageShiftY + s1;
    l.h = in.quickScan ? t + l.g + s3 - l.d : t + l.g + s3 + l.d;
    l.k = t + l.g + s2 + l.a;
    l.m0 = in.quickScan ? 0.0 : -offX;
    l.m = in.quickScan ? 0.0 : s3 - offX;
    l.sectionLineX = {Point{-offX, l.h}, Point{s2 - offX, l.h}};
    l.sectionLineY = {Point{l.k, l.m0}, Point{l.k, l.m}};
    return l;
}
