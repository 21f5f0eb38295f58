// The task-bar list object: adds and removes a window's task-bar button.
#pragma once

#include "com/unknwn.h"

DEFINE_GUID(CLSID_TaskbarList, 0x56FDF344, 0xFD6D, 0x11D0, 0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90);
DEFINE_GUID(IID_ITaskbarList, 0x56FDF342, 0xFD6D, 0x11D0, 0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90);

struct ITaskbarList : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE HrInit() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddTab(HWND window) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteTab(HWND window) = 0;
};
