#pragma once

#include "base/em/EMColourMap.h"
#include "base/em/EMGrid.h"
#include "base/em/EMOverlayImage.h"
#include "base/em/EMProcessorParams.h"
#include "base/scan/UserSettings.h"
#include "base/scan/em/EMScan7Trk.h"

#include <memory>

namespace Sensing {

// Runs the EM processor with parameters from the settings ("data", "mode",
// "contrast", "removeBackground"), turns the grid to the corner where the scan
// started, frames image scans with a 24-cell border and colours every cell.
// True when image holds a complete picture; placement is written whenever the
// processor produced a grid.
bool RenderEMOverlay(const std::shared_ptr<EMScan7Trk>& scan, const User::Settings& settings,
                     EMOverlayImage& image, EMOverlayPlacement& placement);

// The processor parameters of the EM view settings: contrast 0 .. 1 gives
// sensitivity 1 .. 10.
Processing::EMProcessorParams ProcessorParamsOf(const EMSettings::Proc& proc);

// Copies source into destination at the offset, mirrored first and then turned
// by quarter turns (modulo 4), cut to what the destination can hold.
void BlitGrid(const Processing::EMGrid& source, Processing::EMGrid& destination, std::array<int, 2> offset,
              bool mirrorX, bool mirrorY, int quarterTurns);

// Sizes the image like the grid and colours every cell; true when the image is valid.
bool ColouriseGrid(EMOverlayImage& image, const Processing::EMGrid& grid, const EMColourMap& colourMap);

} // namespace Sensing
