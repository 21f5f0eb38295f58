/*
 * Builds the colour window from an in-memory dialog template, runs it modally and returns the
 * colour picked. Three child windows of one grid class show the basic colours, the custom colours
 * and the current colour. Each finds its Grid through its user data, and these Grids live in the
 * Chooser on the stack of PelkoRunChooseColorDialog. A click in a grid sets its selection and
 * sends WM_COMMAND to the dialog, which updates the current colour and the three number fields.
 * Typing in a field goes the other way, and OK copies the state into the answer.
 */
#include "commdlg/choose_color_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "user/buttons.h"
#include "user/control_paint.h"
#include "user/dialog_template_writer.h"
#include "user/dialogs.h"
#include "user/edits.h"
#include "user/statics.h"
#include "user/user.h"

namespace {

constexpr WCHAR kGridClass[] = u"PelkoColorGrid";
constexpr int kColumns = 8;

// What a grid window shows: its colours, eight a row, and the chosen one.
struct Grid {
  const COLORREF* colors = nullptr;
  int count = 0;
  int selected = -1;  // -1: none framed
};

// Null until Attach has stored the pointer, so the window procedure checks it before use.
Grid* GridOf(HWND grid) { return reinterpret_cast<Grid*>(GetWindowLongPtrW(grid, GWLP_USERDATA)); }

// Divides the client area evenly, rounding down, so a few pixels at the right and bottom may
// belong to no cell. With 48 colours there are 8 columns and (48 + 7) / 8 = 6 rows, and index 10
// falls in column 2 of row 1. A single colour gets one column and one row, so the swatch fills its
// window. The grid must be attached and hold at least one colour, as the count is a divisor.
RECT CellRect(HWND grid, int index) {
  const Grid& g = *GridOf(grid);
  RECT client{};
  GetClientRect(grid, &client);
  const int columns = std::min(kColumns, g.count), rows = (g.count + columns - 1) / columns;
  const int width = client.right / columns, height = client.bottom / rows;
  const int column = index % columns, row = index / columns;
  return RECT{column * width, row * height, (column + 1) * width, (row + 1) * height};
}

LRESULT CALLBACK GridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
  Grid* g = GridOf(grid);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(grid, &ps);
      RECT client{};
      GetClientRect(grid, &client);
      pelko::user::FillWithSysColor(dc, client, COLOR_BTNFACE);
      for (int i = 0; g && i < g->count; ++i) {
        RECT cell = CellRect(grid, i);
        // The two pixels taken off here leave room for the selection frame, which grows back by
        // the same two to the full cell.
        InflateRect(&cell, -2, -2);
        if (i == g->selected) {  // a black frame around the chosen colour
          RECT frame = cell;
          InflateRect(&frame, 2, 2);
          FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        pelko::user::DrawControlEdge(dc, cell, pelko::user::Edge::Sunken);
        HBRUSH fill = CreateSolidBrush(g->colors[i]);
        FillRect(dc, &cell, fill);
        // A brush is created for each cell on each paint, so it has to be deleted here or GDI
        // objects would pile up.
        DeleteObject(fill);
      }
      EndPaint(grid, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // The casts to short keep the sign, since mouse coordinates can be negative.
      const POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
      for (int i = 0; g && i < g->count; ++i) {
        const RECT cell = CellRect(grid, i);
        if (!PtInRect(&cell, p)) continue;
        // Set before the parent is told, because its WM_COMMAND handler reads the selected index
        // to look up the colour.
        g->selected = i;
        InvalidateRect(grid, nullptr, TRUE);
        SendMessageW(GetParent(grid), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(grid), BN_CLICKED), (LPARAM)grid);
        break;
      }
      return 0;
    }
  }
  return DefWindowProcW(grid, message, wParam, lParam);
}

// Registers the class once per process through the static initialiser. This has to happen before
// the dialog is created, as the template names the class for three of its controls.
void RegisterGridClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = GridProc;
    wc.lpszClassName = kGridClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// State of one open dialog, reached from its window through DWLP_USER. The grids hold pointers
// into this object (custom and current) and the child windows hold pointers to the grids, so it
// must stay at one address while the dialog exists.
struct Chooser {
  const PelkoChooseColorRecord* record = nullptr;
  COLORREF current = 0;
  std::array<COLORREF, 16> custom{};
  Grid basic, customGrid, swatch;
  int nextCustom = 0;  // where Add puts a colour when no custom colour is chosen
  bool customChanged = false;
  // True while ShowCurrent writes the fields, so that FieldChanged ignores the EN_CHANGE messages
  // this causes.
  bool settingFields = false;
  PelkoChooseColorAnswer answer;
};

Chooser& Of(HWND dialog) { return *reinterpret_cast<Chooser*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Writes the current colour into the three fields and repaints the swatch. Without the flag, going
// from RGB(255, 0, 0) to RGB(0, 0, 255) would fail: writing red as 0 would make FieldChanged read
// 0, 0, 0 back into current, and the blue would be lost before it was shown.
void ShowCurrent(HWND dialog) {
  Chooser& c = Of(dialog);
  c.settingFields = true;
  SetDlgItemInt(dialog, PELKO_CCD_RED, GetRValue(c.current), FALSE);
  SetDlgItemInt(dialog, PELKO_CCD_GREEN, GetGValue(c.current), FALSE);
  SetDlgItemInt(dialog, PELKO_CCD_BLUE, GetBValue(c.current), FALSE);
  c.settingFields = false;
  InvalidateRect(GetDlgItem(dialog, PELKO_CCD_CURRENT), nullptr, TRUE);
}

// Hands a grid window its data. The window keeps only the pointer, so the Grid must outlive it,
// and a later change to the Grid or its colours shows after the next repaint.
void Attach(HWND dialog, int id, Grid& grid) {
  SetWindowLongPtrW(GetDlgItem(dialog, id), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&grid));
  InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

void InitDialog(HWND dialog, Chooser& c) {
  // Stored first, because ShowCurrent below finds its Chooser through this pointer.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&c));
  c.current = c.record->initial & 0xFFFFFF;
  c.custom = c.record->custom;
  const auto& basic = PelkoBasicColors();
  c.basic = Grid{basic.data(), (int)basic.size(), -1};
  // Frames the initial colour if it is a basic one. Black, used without CC_RGBINIT, is index 40,
  // the first cell of the last row. A colour not in the table leaves nothing framed.
  const auto found = std::find(basic.begin(), basic.end(), c.current);
  if (found != basic.end()) c.basic.selected = (int)(found - basic.begin());
  c.customGrid = Grid{c.custom.data(), (int)c.custom.size(), -1};
  // The swatch is a grid of one colour that points at current itself, so a new colour needs only a
  // repaint to appear.
  c.swatch = Grid{&c.current, 1, -1};
  Attach(dialog, PELKO_CCD_BASIC, c.basic);
  Attach(dialog, PELKO_CCD_CUSTOM, c.customGrid);
  Attach(dialog, PELKO_CCD_CURRENT, c.swatch);
  for (int id : {PELKO_CCD_RED, PELKO_CCD_GREEN, PELKO_CCD_BLUE}) SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 3, 0);
  ShowCurrent(dialog);
}

// A value typed into a field: read as a number, at most 255.
void FieldChanged(HWND dialog) {
  Chooser& c = Of(dialog);
  if (c.settingFields) return;
  // GetDlgItemInt gives 0 for an empty field, so clearing one counts as 0 and not as an error. The
  // limit matters because three digits reach 999: without it, 300 would wrap to 44 in the cast to
  // BYTE.
  auto value = [&](int id) { return (BYTE)std::min<UINT>(GetDlgItemInt(dialog, id, nullptr, FALSE), 255); };
  c.current = RGB(value(PELKO_CCD_RED), value(PELKO_CCD_GREEN), value(PELKO_CCD_BLUE));
  InvalidateRect(GetDlgItem(dialog, PELKO_CCD_CURRENT), nullptr, TRUE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Chooser& c = *reinterpret_cast<Chooser*>(lParam);
    // The controls are filled before the hook runs, so a hook that changes them in WM_INITDIALOG
    // is not overwritten. Its result then becomes the dialog procedure's result.
    InitDialog(dialog, c);
    const CHOOSECOLORW* hooked = c.record->hooked;
    return hooked ? (INT_PTR)hooked->lpfnHook(dialog, message, wParam, (LPARAM)hooked) : TRUE;
  }
  // The caller's hook sees each message first and may take it.
  const auto* chooser = reinterpret_cast<const Chooser*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // The pointer is null until InitDialog has stored it, so messages that arrive earlier skip the
  // hook.
  if (const CHOOSECOLORW* hooked = chooser ? chooser->record->hooked : nullptr)
    if (hooked->lpfnHook(dialog, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_COMMAND: {
      Chooser& c = Of(dialog);
      switch (LOWORD(wParam)) {
        case PELKO_CCD_BASIC:
          c.current = c.basic.colors[c.basic.selected];
          // Only one of the two colour grids keeps a frame. Clearing the custom selection also
          // means that Add goes back to filling the slots in turn.
          c.customGrid.selected = -1;
          InvalidateRect(GetDlgItem(dialog, PELKO_CCD_CUSTOM), nullptr, TRUE);
          ShowCurrent(dialog);
          return TRUE;
        case PELKO_CCD_CUSTOM:
          c.current = c.custom[c.customGrid.selected];
          c.basic.selected = -1;
          InvalidateRect(GetDlgItem(dialog, PELKO_CCD_BASIC), nullptr, TRUE);
          ShowCurrent(dialog);
          return TRUE;
        case PELKO_CCD_RED:
        case PELKO_CCD_GREEN:
        case PELKO_CCD_BLUE:
          if (HIWORD(wParam) == EN_CHANGE) FieldChanged(dialog);
          return TRUE;
        case PELKO_CCD_ADD: {
          // Into the custom colour chosen, else the next one in turn.
          const int slot = c.customGrid.selected >= 0 ? c.customGrid.selected : c.nextCustom;
          c.custom[slot] = c.current;
          if (c.customGrid.selected < 0) c.nextCustom = (c.nextCustom + 1) % (int)c.custom.size();
          c.customChanged = true;
          InvalidateRect(GetDlgItem(dialog, PELKO_CCD_CUSTOM), nullptr, TRUE);
          return TRUE;
        }
        case IDOK:
          // The answer is filled only here. After Cancel it keeps ok = false, and custom colours
          // added in the dialog are dropped with the Chooser.
          c.answer = PelkoChooseColorAnswer{true, c.current, c.customChanged, c.custom};
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Lays out the window in dialog units. The basic grid is 112 by 66 for 8 columns and 6 rows, the
// custom grid 112 by 22 for 2 rows, so cells in both come to 14 by 11. Each label with a mnemonic
// stands directly before its control, because the dialog manager moves the focus from a static to
// the next control that can take it.
std::vector<uint8_t> Template() {
  pelko::user::DialogTemplateWriter t;
  t.Header(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 15, 232, 170, u"色の設定",
           9, u"MS PGothic");
  t.Item(SS_LEFT, 7, 5, 110, 8, 0xFFFF, 0x82, u"基本色(&B):");
  t.Item(WS_TABSTOP, 7, 15, 112, 66, PELKO_CCD_BASIC, kGridClass, u"");
  t.Item(SS_LEFT, 7, 86, 110, 8, 0xFFFF, 0x82, u"作成した色(&C):");
  t.Item(WS_TABSTOP, 7, 96, 112, 22, PELKO_CCD_CUSTOM, kGridClass, u"");
  t.Item(SS_LEFT, 130, 5, 90, 8, 0xFFFF, 0x82, u"色:");
  t.Item(0, 130, 15, 94, 36, PELKO_CCD_CURRENT, kGridClass, u"");
  t.Item(SS_LEFT, 130, 60, 30, 8, 0xFFFF, 0x82, u"赤(&R):");
  t.Item(ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 164, 58, 30, 12, PELKO_CCD_RED, 0x81, u"");
  t.Item(SS_LEFT, 130, 76, 30, 8, 0xFFFF, 0x82, u"緑(&G):");
  t.Item(ES_NUMBER | WS_BORDER | WS_TABSTOP, 164, 74, 30, 12, PELKO_CCD_GREEN, 0x81, u"");
  t.Item(SS_LEFT, 130, 92, 30, 8, 0xFFFF, 0x82, u"青(&U):");
  t.Item(ES_NUMBER | WS_BORDER | WS_TABSTOP, 164, 90, 30, 12, PELKO_CCD_BLUE, 0x81, u"");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 130, 106, 94, 14, PELKO_CCD_ADD, 0x80, u"色の追加(&A)");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 120, 148, 50, 14, IDOK, 0x80, u"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 174, 148, 50, 14, IDCANCEL, 0x80, u"キャンセル");
  return t.bytes();
}

}  // namespace

// The record is kept by pointer and must stay valid until this returns, as must the caller's
// CHOOSECOLORW when a hook is set. If the window can't be created, the empty answer reads as a
// Cancel.
PelkoChooseColorAnswer PelkoRunChooseColorDialog(const PelkoChooseColorRecord& record) {
  RegisterGridClass();
  Chooser chooser;
  chooser.record = &record;
  std::vector<uint8_t> bytes = Template();
  const HWND owner = PelkoModalOwner(record.owner);
  HWND dialog = PelkoCreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), owner, DialogProc,
                                              reinterpret_cast<LPARAM>(&chooser));
  if (dialog == nullptr) return {};
  PelkoRunModalDialog(dialog, owner, nullptr, nullptr);
  return chooser.answer;
}
