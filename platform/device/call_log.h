// The log of control calls the device received, for tests (PelkoTunerCallLog).
#pragma once

#include "device/tuner_control.h"

void PelkoTunerLogCall(PelkoTunerCall call);
