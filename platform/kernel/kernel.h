// Umbrella header of the kernel area: the Win32 kernel over POSIX.
//   handles, object.h       handle table, named objects, the dispatcher lock
//   sync, wait              events, mutexes, semaphores and waits on them
//   threads, critsec        threads, TLS, priorities, critical sections
//   clock, timeconv         the one (scalable) time source; SYSTEMTIME/FILETIME
//   files, device           files and folders; "\\.\<name>" devices
//   modules, version        LoadLibrary over dlopen; version resources
//   process, memory, sysinfo  programs, environment, heaps, system facts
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
