// Registry string reader and graph functions of the splitter.
#pragma once

#include "dshow/strmif.h"
#include "mfc/cstring.h"

// A value of HKCU "SOFTWARE\Pelko"; empty when the key or value is missing.
CString ReadRegistryString(LPCWSTR valueName);

// Pointers returned carry no reference of their own.
IPin* FirstPinOfDirection(IBaseFilter* filter, PIN_DIRECTION direction);
IBaseFilter* PinOwnerFilter(IPin* pin);
GUID FilterClassId(IBaseFilter* filter);
GUID GuidFromText(const char* text);
