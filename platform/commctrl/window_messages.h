// Window messages, styles and codes the controls use that the window area
// does not name yet.
#pragma once

#include "user/control_messages.h"

#ifndef WM_STYLECHANGED
#define WM_STYLECHANGED 0x007D
#endif
#ifndef WS_EX_CLIENTEDGE
#define WS_EX_CLIENTEDGE 0x00000200L
#endif
#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
