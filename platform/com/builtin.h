// Classes that live in the layer itself (the filter graph manager, the
// system clock, ...): CoCreateInstance finds them without the registry.
#pragma once

#include "com/combase.h"

// Registers a class of the layer; called from static initialisers of the
// areas that implement one.
PELKO_API void PelkoRegisterBuiltinClass(REFCLSID clsid, LPFNNewCOMObject create);

// Helper for the areas: registers `create` for `clsid` at load time.
struct PelkoBuiltinClass {
  PelkoBuiltinClass(REFCLSID clsid, LPFNNewCOMObject create) { PelkoRegisterBuiltinClass(clsid, create); }
};
