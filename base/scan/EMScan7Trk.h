#pragma once

// The EM scan types live with the EM channel in base/em/scan; older includes
// of this path keep working.
#include "base/em/scan/EMScan7Trk.h"
