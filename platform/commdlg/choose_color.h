// The colour dialog: 48 basic colours, 16 custom colours kept by the caller,
// and the initial colour. A policy can play the user and answer with a
// colour (and, if it likes, new custom colours) or Cancel; without a policy
// the dialog is a window on a display a person sees, and Cancel without one.
#pragma once

#include <array>
#include <functional>

#include "base/wintypes.h"

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagCHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;        // the initial colour with CC_RGBINIT, the chosen one after OK
  COLORREF* lpCustColors;    // 16 colours, read and written
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;
typedef CHOOSECOLORW CHOOSECOLOR;
typedef LPCHOOSECOLORW LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

extern "C" {
// TRUE with rgbResult (and the custom colours) set; FALSE on Cancel
// (CommDlgExtendedError 0) and for a bad record (CDERR_STRUCTSIZE,
// CDERR_INITIALIZATION without custom colours).
PELKO_API BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc);
}
#define ChooseColor ChooseColorW

// The basic colours in the dialog's order: six rows of eight, left to right.
PELKO_API const std::array<COLORREF, 48>& PelkoBasicColors();

struct PelkoChooseColorRecord {
  HWND owner;
  COLORREF initial;  // black without CC_RGBINIT
  std::array<COLORREF, 16> custom;
  DWORD flags;
  // With CC_ENABLEHOOK, the caller's record: the window hands its messages to
  // the hook first, WM_INITDIALOG with this record in lParam.
  const CHOOSECOLORW* hooked = nullptr;
};

struct PelkoChooseColorAnswer {
  bool ok = false;
  COLORREF color = 0;
  bool setCustom = false;  // the user also changed the custom colours
  std::array<COLORREF, 16> custom{};
};

typedef std::function<PelkoChooseColorAnswer(const PelkoChooseColorRecord& dialog)> PelkoChooseColorPolicy;
// NULL restores the default: cancel.
PELKO_API void PelkoSetChooseColorPolicy(PelkoChooseColorPolicy policy);
