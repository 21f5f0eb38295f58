// POSITION: the opaque place of an element in a list or map.
#pragma once

struct PelkoPosition;
typedef PelkoPosition* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)
