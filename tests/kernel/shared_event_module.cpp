// A loadable module for the module tests: two copies of it are built, and
// each opens the named event on its own, as the tuner library and the source
// filter do inside the player.
#include "windows.h"

extern "C" __attribute__((visibility("default"))) HANDLE OpenSharedEvent() {
  return CreateEventW(nullptr, FALSE, FALSE, u"PelkoModuleSharedEvent");
}

extern "C" __attribute__((visibility("default"))) const char* ModuleName() { return PELKO_TEST_MODULE_NAME; }
