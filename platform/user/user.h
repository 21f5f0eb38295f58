// Umbrella header of the user area.
#pragma once

#include "base/base.h"
#include "user/clipboard.h"
#include "user/devicechange.h"
#include "user/drops.h"
#include "user/input.h"
#include "user/messagebox.h"
#include "user/messages.h"
#include "user/monitors.h"
#include "user/peercheck.h"
#include "user/placement.h"
#include "user/screen_saver.h"
#include "user/scroll_info.h"
#include "user/usererrors.h"
#include "user/window.h"
