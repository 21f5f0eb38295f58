// Every kind of channel table (scanned, user preset, built-in region) seen as
// one list of channels numbered from 0. The region code is read from the
// profile at each call.
#pragma once

#include <afx.h>

int GetChannelCount();
// FALSE when the index lies outside the current region's list (the outputs are then untouched).
BOOL GetChannelInfo(int index, int* frequencyKHz, CString* bname, CString* sname, int* bitRate);
// Index of the entry of user preset table 1 to 3 whose SName equals the name exactly, or -1.
int FindPresetChannel(int preset, const WCHAR* stationName);
// Index of the current region's channel named by an iEPG station text, or -1.
int FindChannelByStationName(CString station);
// The full-width capitals Ａ to Ｙ of the text, in order.
CString KeepFullWidthCapitals(const CString& text);
