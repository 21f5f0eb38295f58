// The file reader's two private interfaces: the retry loop's cancel event
// with the read-error state, and access to the open file's handle.
#pragma once

#include "com/com.h"

// {6DDB4EE7-45A0-4459-A508-BD77B32C91B2}
DEFINE_GUID(IID_IReadRetryControl, 0x6DDB4EE7, 0x45A0, 0x4459, 0xA5, 0x08, 0xBD, 0x77, 0xB3, 0x2C, 0x91, 0xB2);
// {7D55F67A-826E-40B9-8A7D-3DF0CBBD272D}
DEFINE_GUID(IID_IFileHandleAccess, 0x7D55F67A, 0x826E, 0x40B9, 0x8A, 0x7D, 0x3D, 0xF0, 0xCB, 0xBD, 0x27, 0x2D);

struct IReadRetryControl : public IUnknown {
  // While this event is set and not signalled, a failing read retries.
  STDMETHOD_(void, SetCancelEvent)(HANDLE event) PURE;
  STDMETHOD_(BOOL, HasReadError)() PURE;
  STDMETHOD_(void, ClearReadError)() PURE;
};

struct IFileHandleAccess : public IUnknown {
  STDMETHOD_(HANDLE, GetOsHandle)() PURE;
};
