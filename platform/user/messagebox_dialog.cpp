/*
 * Shows a message box as a modal dialog built from a template in memory. The type picks the
 * buttons, and the text is measured in pixels and converted to dialog units, which give the size
 * of the box and the place of each item. BoxProc ends the dialog with the id of the chosen button,
 * and that id is the answer. The measuring font and format have to agree with those of the
 * template, or the text would not fit its item.
 */
#include "user/messagebox_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/buttons.h"
#include "user/dialog_placement.h"
#include "user/dialog_template_writer.h"
#include "user/dialogs.h"
#include "user/messagebox.h"
#include "user/statics.h"
#include "user/user.h"

namespace {

constexpr int kTextId = 0xFFFF;
// In dialog units, like everything passed to the template writer.
constexpr short kButtonWidth = 50, kButtonHeight = 14, kGap = 6, kMargin = 7;

struct Button {
  int id;
  const char16_t* label;
};

// The order is the one on screen and the one the MB_DEFBUTTON bits count in. MB_OK and unlisted
// types get OK alone, so the list is not empty and size() - 1 is a valid index.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"中止(&A)"}, {IDRETRY, u"再試行(&R)"}, {IDIGNORE, u"無視(&I)"}};
    case MB_YESNOCANCEL: return {{IDYES, u"はい(&Y)"}, {IDNO, u"いいえ(&N)"}, {IDCANCEL, u"キャンセル"}};
    case MB_YESNO: return {{IDYES, u"はい(&Y)"}, {IDNO, u"いいえ(&N)"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"再試行(&R)"}, {IDCANCEL, u"キャンセル"}};
    case MB_CANCELTRYCONTINUE:
      return {{IDCANCEL, u"キャンセル"}, {IDTRYAGAIN, u"再実行(&T)"}, {IDCONTINUE, u"続行(&C)"}};
  }
  return {{IDOK, u"OK"}};
}

struct BoxContext {
  UINT type;
  bool hasCancel;
};

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Keeps the BoxContext pointer given at creation, which WM_COMMAND reads back.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      return TRUE;
    case WM_COMMAND: {
      const auto* box = (const BoxContext*)GetWindowLongPtrW(dialog, DWLP_USER);
      int id = LOWORD(wParam);
      // Esc arrives as IDCANCEL even when the box has no such button; an MB_YESNO box swallows it
      // and stays open.
      if (id == IDCANCEL && !box->hasCancel) {
        // Without Cancel, only a box with OK alone closes on Esc (answering OK).
        if ((box->type & MB_TYPEMASK) != MB_OK) return TRUE;
        id = IDOK;
      }
      EndDialog(dialog, id);
      return TRUE;
    }
  }
  return FALSE;
}

// The platform's box wraps its text at 5/8 of the width of the work area of
// the monitor it opens on (its owner's, else the primary one), and breaks a
// word longer than that, a long path say, where the line ends; centred there,
// the box then lies wholly on the screen.
int WrapWidth(HWND owner) {
  const RECT work = pelko::user::OwnerWorkArea(owner);
  // A work area 1920 pixels wide gives 1200.
  return (work.right - work.left) * 5 / 8;
}

// Breaks lines as the static item's SS_EDITCONTROL does and, like its SS_NOPREFIX, leaves an & in
// the text as a plain character.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;

// The text's size in dialog units, wrapped at `wrapWidth` pixels.
SIZE TextSize(const std::u16string& text, int wrapWidth) {
  LOGFONTW font{};
  // 12 pixels are the template's 9 points at 96 dots per inch (9 * 96 / 72), so the two sizes must
  // change together.
  font.lfHeight = -12;
  font.lfCharSet = SHIFTJIS_CHARSET;
  std::memcpy(font.lfFaceName, u"MS PGothic", sizeof(u"MS PGothic"));
  HFONT made = CreateFontIndirectW(&font);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, made);
  RECT r{0, 0, wrapWidth, 0};
  // Draws nothing: it sets r.right to the widest line and r.bottom to the height of all lines.
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | kTextFormat);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The font must leave the DC before it can be deleted.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(made);
  // The average letter width, rounded: 312 pixels for the 52 letters give (12 + 1) / 2 = 6. The
  // lower bound of 1 keeps the divisions below from dividing by zero.
  const int baseX = std::max(1, (int)(extent.cx / 26 + 1) / 2), baseY = std::max(1, (int)metrics.tmHeight);
  // A dialog unit is a quarter of baseX across and an eighth of baseY down. Rounding up and the
  // extra units keep the item from coming out smaller than the text: 100 pixels at baseX 6 give
  // 405 / 6 = 67, then 69.
  return SIZE{(r.right * 4 + baseX - 1) / baseX + 2, (r.bottom * 8 + baseY - 1) / baseY + 1};
}

}  // namespace

int PelkoRunMessageBoxDialog(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::vector<Button> buttons = ButtonsOf(type);
  const std::u16string body = text ? text : u"";
  const SIZE textSize = TextSize(body, WrapWidth(owner));
  // Three buttons take 3 * 50 + 2 * 6 = 162 units.
  const short rowWidth = (short)(buttons.size() * kButtonWidth + (buttons.size() - 1) * kGap);
  const short width = (short)std::max<int>(rowWidth, textSize.cx) + 2 * kMargin;
  const short textHeight = (short)std::max<int>(textSize.cy, 8);
  const short height = (short)(kMargin + textHeight + kGap + kButtonHeight + kMargin);
  // Held to the last button, so MB_DEFBUTTON3 on a box with two buttons picks the second.
  const size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);

  pelko::user::DialogTemplateWriter t;
  // The item count is the buttons plus the text, and must match the number of Item calls that
  // follow.
  t.Header(WS_EX_TOPMOST * ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0),
           WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, (uint16_t)(buttons.size() + 1),
           width, height, caption ? caption : u"Error", 9, u"MS PGothic");
  t.Item(SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, kMargin, kMargin, (short)(width - 2 * kMargin), textHeight, kTextId, 0x82, body);
  short x = (short)((width - rowWidth) / 2);
  for (size_t i = 0; i < buttons.size(); ++i) {
    // WS_GROUP on the first button alone makes the row one group, through which the arrow keys
    // move.
    const DWORD style = (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
    t.Item(style, x, (short)(height - kMargin - kButtonHeight), kButtonWidth, kButtonHeight, (DWORD)buttons[i].id,
           0x80, buttons[i].label);
    x = (short)(x + kButtonWidth + kGap);
  }
  // Lives on this stack frame while BoxProc uses it through a pointer, so the modal loop has to
  // end before this function returns.
  BoxContext context{type, std::any_of(buttons.begin(), buttons.end(), [](const Button& b) { return b.id == IDCANCEL; })};
  const HWND boxOwner = PelkoModalOwner(owner);
  HWND dialog = PelkoCreateDialogFromTemplate(nullptr, t.bytes().data(), t.bytes().size(), boxOwner, BoxProc,
                                              (LPARAM)&context);
  // 0 is not the id of a button, so the caller can tell a failure from an answer.
  if (dialog == nullptr) return 0;
  // The default button has the focus, as in Windows' boxes.
  SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dialog, buttons[defaultIndex].id), TRUE);
  return (int)PelkoRunModalDialog(dialog, boxOwner, nullptr, nullptr);
}
