// The class served by the test server module.
#pragma once

#include "base/guid.h"

// {5B0E4A8C-31D2-4F67-9A1E-7C3D2B9F0E41}
DEFINE_GUID(CLSID_PelkoTestSink, 0x5B0E4A8C, 0x31D2, 0x4F67, 0x9A, 0x1E, 0x7C, 0x3D, 0x2B, 0x9F, 0x0E, 0x41);
