// Reaching a dialog's items by id.
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "user/buttons.h"
#include "user/control_paint.h"
#include "user/dialogs.h"
#include "user/user.h"

extern "C" BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? (BOOL)SendMessageW(item, WM_SETTEXT, 0, (LPARAM)text) : FALSE;
}

// For a window that answers through DefWindowProcW, maxCount includes the terminating null, so 5
// yields at most 4 characters. Without the item the buffer is still made an empty string.
extern "C" UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    if (text && maxCount > 0) text[0] = 0;
    return 0;
  }
  return (UINT)SendMessageW(item, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

extern "C" BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same bits print differently: 0xFFFFFFFF gives -1 when signed and 4294967295 when not.
  const std::string digits = isSigned ? std::to_string((int)value) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

extern "C" UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared first, so that every early return below reports failure; the 0 returned alone cannot
  // be told from a real 0.
  if (translated) *translated = FALSE;
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return 0;
  const std::u16string text = pelko::user::WindowText(item);
  // Spaces around the number are allowed; anything else makes it no number.
  size_t at = text.find_first_not_of(u' ');
  if (at == std::u16string::npos) return 0;
  bool negative = false;
  // Only a signed read takes a sign; an unsigned read of -5 finds no digit at the start and fails
  // below.
  if (isSigned && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  long long value = 0;
  const size_t firstDigit = at;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    // The value is at most 0xFFFFFFFF before each step, so ten times it plus 9 still fits in a
    // long long.
    value = value * 10 + (text[at] - u'0');
    if (value > 0xFFFFFFFFLL) return 0;  // overflow is a failure
  }
  if (at == firstDigit || text.find_first_not_of(u' ', at) != std::u16string::npos) return 0;
  if (negative) value = -value;
  // Checked after the sign is applied: -2147483648 passes while 2147483648 fails. A signed -12 is
  // returned as 0xFFFFFFF4, to be cast back to int.
  if (isSigned && (value > 0x7FFFFFFFLL || value < -0x80000000LL)) return 0;
  if (translated) *translated = TRUE;
  return (UINT)value;
}

extern "C" BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  // TRUE says only that the item exists, not that it took the check.
  return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? (UINT)SendMessageW(item, BM_GETCHECK, 0, 0) : 0;
}

extern "C" BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (firstId > lastId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Ids without a control are passed over, and a checkId outside the range leaves the buttons in
  // it unchecked.
  for (int id = firstId; id <= lastId; ++id)
    if (HWND item = GetDlgItem(dialog, id)) SendMessageW(item, BM_SETCHECK, id == checkId ? BST_CHECKED : 0, 0);
  return TRUE;
}

extern "C" LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, message, wParam, lParam) : 0;
}
