// Umbrella header of the kernel area.
#pragma once

#include "base/base.h"
#include "kernel/clock.h"
#include "kernel/critsec.h"
#include "kernel/device.h"
#include "kernel/files.h"
#include "kernel/handles.h"
#include "kernel/interlocked.h"
#include "kernel/memory.h"
#include "kernel/modules.h"
#include "kernel/process.h"
#include "kernel/sync.h"
#include "kernel/sysinfo.h"
#include "kernel/threads.h"
#include "kernel/timeconv.h"
#include "kernel/version.h"
#include "kernel/wait.h"
