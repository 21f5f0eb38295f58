// Umbrella header of the shell area.
#pragma once

#include "base/base.h"
#include "shell/browsefolder.h"
#include "shell/itemidlist.h"
#include "shell/notify_icon.h"
#include "shell/taskbar_list.h"
