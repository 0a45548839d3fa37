#pragma once

// The protocol belongs to the kernel, whose documents implement it.
#include "rebar/kernel/IProcessingStatusProtocoll.h"
