#include "tests/pc/wx/WxTestSupport.h"

// One wx application for the whole test program.
static ::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
