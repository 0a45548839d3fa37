#pragma once

#include "base/vis/LengthScales.h"
#include "base/vis/Scale.h"

#include <optional>

class vtkProp3D;
class vtkRenderer;

// The model's six rulers. A rebuild replaces a ruler's assembly, so the set
// leaves its renderers before and joins them again after every rebuild.
class ScaleSet {
public:
    // Whether a top view over that many B-scans gets its ticks per five, and
    // the label size of the horizontal depth ruler that goes with them.
    static int TopViewTicks(int bScans) { return bScans / 5; }
    static int DepthLabelSize(int topViewTicks) { return topViewTicks > 4 ? 30 : 20; }

    // What the rulers show.
    struct Marks {
        bool imperial = false;
        double depth = 0.0;  // the visible depth
        double length = 0.0; // the scan's length
        int ticks = 0;       // the top view's, from TopViewTicks
    };
    // Rebuilds the rulers whose marks differ from the last rebuild's; the
    // others stay as they are (a permittivity change moves them, and their
    // text and line geometry take milliseconds to build).
    void Rebuild(const Marks& marks);

    // Takes every assembly out of both renderers (null ones are skipped).
    void RemoveFrom(vtkRenderer* renderer2D, vtkRenderer* renderer3D);
    // The 2D view shows the quick-scan rulers, the image-scan depth rulers and
    // the top-view ruler; the 3D view the top-view ruler and the depth ruler.
    void AddTo(vtkRenderer* renderer2D, vtkRenderer* renderer3D);

    ScaleQuickScanDepth quickScanDepth;
    ScaleQuickScanLength quickScanLength;
    ScaleTopView topView;
    ScaleImageScanDepthHorizontal imageScanDepthHorizontal;
    ScaleImageScanDepthVertical imageScanDepthVertical;
    ScaleDepth depth;

private:
    std::optional<Marks> built_;
};
