// The three user presets: registry tables PRESET1..3 with entries
// PRESET<n>\CH<i> (BName, SName, BRate, Freq as decimal text) and MaxCH.
#pragma once

#include <afx.h>

// Copies channel `index` of the current region into preset n (1 to 3) unless
// a station of the same SName is there already; FALSE when nothing was added.
BOOL AddChannelToPreset(int preset, int index);
// Removes entry `index` of preset n: the entries after it move down by one
// and MaxCH shrinks (never below 0).
void DeletePresetEntry(int preset, int index);
