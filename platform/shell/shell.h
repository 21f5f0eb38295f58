// Umbrella header of the shell area.
#pragma once

#include "base/base.h"
#include "shell/browsefolder.h"
#include "shell/itemidlist.h"
