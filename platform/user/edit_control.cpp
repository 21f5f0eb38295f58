// The Edit class: single-line editing with caret, selection, limit, digits
// only and read-only, the clipboard keys, and multi-line text shown wrapped
// (lines end with CRLF). The caret is drawn as a line, not blinked.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "kernel/memory.h"
#include "user/control_paint.h"
#include "user/control_state.h"
#include "user/edits.h"
#include "user/input.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

constexpr int kDefaultLimit = 30000;
constexpr int kMargin = 2;

// What an edit keeps besides its text, which is the window text itself. anchor and caret are
// UTF-16 indexes into that text and may stand in either order; Selection sorts them.
struct EditState {
  int anchor = 0;  // selection: from anchor to caret
  int caret = 0;
  int limit = kDefaultLimit;
  bool modified = false;
  bool focused = false;
  bool selecting = false;  // the mouse drags a selection
  // Set by WM_CREATE. Text set before that sends no EN_UPDATE or EN_CHANGE, so the parent hears
  // nothing while the control is still being made.
  bool created = false;
  HFONT font = nullptr;
  int scrollX = 0;     // single line: pixels scrolled off the left
  int firstLine = 0;   // multi-line: the top visual line
};

// The table is allocated once and never freed, so no static destructor can take it away from a
// window that still gets messages during exit.
ControlStates<EditState>& States() {
  static ControlStates<EditState>* states = new ControlStates<EditState>;
  return *states;
}

DWORD Style(HWND h) { return (DWORD)GetWindowLongW(h, GWL_STYLE); }
bool Multiline(HWND h) { return (Style(h) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND h) { return (Style(h) & ES_READONLY) != 0; }

// The message is sent, not posted: the parent's handler has run by the time this returns, so
// callers bring text and state up to date first.
void Notify(HWND h, WORD code) {
  if (HWND parent = GetParent(h)) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

// Goes straight to DefWindowProcW because the WM_SETTEXT case of EditProc would put the caret back
// to 0, clear the modified flag and notify the parent a second time.
void StoreText(HWND h, const std::u16string& text) { DefWindowProcW(h, WM_SETTEXT, 0, (LPARAM)text.c_str()); }

// The area text is drawn in: inside the sunken edge the style asks for
// (WS_BORDER is the frame's, outside the client area).
RECT TextArea(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  if (GetWindowLongW(h, GWL_EXSTYLE) & 0x00000200L /* WS_EX_CLIENTEDGE */) InflateRect(&r, -2, -2);
  // With the sunken edge a client area of 100 x 20 leaves 92 x 14: 2 + 2 pixels go on the left and
  // right, 2 + 1 at the top and bottom.
  InflateRect(&r, -kMargin, -1);
  return r;
}

// A DC with the control's font for measuring.
class MeasureDC {
 public:
  explicit MeasureDC(HWND h) : m_dc(GetDC(nullptr)) {
    m_old = SelectObject(m_dc, States().Of(h).font ? States().Of(h).font : DefaultControlFont());
  }
  // The old font goes back in before the DC is released, so the control's font is not left
  // selected in it.
  ~MeasureDC() {
    SelectObject(m_dc, m_old);
    ReleaseDC(nullptr, m_dc);
  }
  HDC dc() const { return m_dc; }
  int Width(const std::u16string& text, size_t count) const {
    SIZE size{};
    if (count) GetTextExtentPoint32W(m_dc, text.c_str(), (int)count, &size);
    return size.cx;
  }
  int LineHeight() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(m_dc, &metrics);
    return metrics.tmHeight;
  }

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// A visual line of multi-line text: [begin, end) of the text.
struct Line {
  // Line ends leave out the CRLF: "ab\r\ncd" gives [0, 2) and [4, 6). Where a paragraph wraps, the
  // next line begins exactly where the last one ended. LineOf tells the two cases apart by this.
  int begin, end;
};

// Paragraphs end at CRLF (or a lone LF); long ones wrap at a space when one
// fits, else between characters.
std::vector<Line> LayOut(HWND h, const std::u16string& text) {
  // At least one line comes back, even for empty text, and callers index the result relying on
  // that. Text that ends with a line feed gets one more, empty line. A single-line edit is one
  // line, whatever its text holds.
  std::vector<Line> lines;
  if (!Multiline(h)) {
    lines.push_back(Line{0, (int)text.size()});
    return lines;
  }
  MeasureDC measure(h);
  const RECT area = TextArea(h);
  const int width = std::max(1, (int)(area.right - area.left));
  const bool wrap = !(Style(h) & ES_AUTOHSCROLL);
  size_t at = 0;
  for (;;) {
    size_t end = text.find(u'\n', at);
    const size_t paragraphEnd = end == std::u16string::npos ? text.size() : end;
    size_t shownEnd = paragraphEnd;
    if (shownEnd > at && text[shownEnd - 1] == u'\r') --shownEnd;
    size_t begin = at;
    // The body runs once even for an empty paragraph, so blank lines are kept. Each wrapped line
    // takes at least one character, even when none fits the width, or the loop would not end.
    do {
      size_t stop = shownEnd;
      if (wrap) {
        int fit = 0;
        const std::u16string paragraph = text.substr(begin, shownEnd - begin);
        SIZE extent;
        GetTextExtentExPointW(measure.dc(), paragraph.c_str(), (int)paragraph.size(), width, &fit, nullptr, &extent);
        if (fit < (int)paragraph.size()) {
          // Looks back for a space from the last character that fits and breaks after it. For
          // "hello world" with 8 characters fitting, the space at 5 gives "hello " and "world". A
          // space at index 0 does not count, and the line then breaks after the characters that
          // fit.
          const size_t space = paragraph.rfind(u' ', (size_t)std::max(fit, 1) - 1);
          stop = begin + (space != std::u16string::npos && space > 0 ? space + 1 : (size_t)std::max(fit, 1));
        }
      }
      lines.push_back(Line{(int)begin, (int)stop});
      begin = stop;
    } while (begin < shownEnd);
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  return lines;
}

// An index at a wrap belongs to the lower line, since it equals that line's begin. An index at the
// end of a paragraph, or within its CRLF, stays on the upper line because the next one begins
// later. `lines` must not be empty, or the answer is -1.
int LineOf(const std::vector<Line>& lines, int index) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (index < lines[i].end || (i + 1 == lines.size()) || index < lines[i + 1].begin) return (int)i;
  return (int)lines.size() - 1;
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// Keeps the caret inside the visible part.
void ScrollToCaret(HWND h) {
  EditState& s = States().Of(h);
  const std::u16string text = WindowText(h);
  const RECT area = TextArea(h);
  MeasureDC measure(h);
  if (!Multiline(h)) {
    const int x = measure.Width(text, (size_t)s.caret);
    const int width = area.right - area.left;
    // Leaving the visible part scrolls a third of the width further, so that typing at the edge
    // does not scroll on each character. With a width of 90 and the caret at 100, scrollX goes
    // from 0 to 100 - 90 + 1 + 30 = 41.
    if (x < s.scrollX) s.scrollX = std::max(0, x - width / 3);
    else if (x > s.scrollX + width - 1) s.scrollX = x - width + 1 + width / 3;
    // Scrolls no further than the text needs and pulls it back after a deletion. Text 100 wide in
    // 90 pixels limits scrollX to 11; the extra pixel leaves room for the caret after the last
    // character.
    s.scrollX = std::max(0, std::min(s.scrollX, std::max(0, measure.Width(text, text.size()) - width + 1)));
  } else {
    const int visible = std::max(1, (int)(area.bottom - area.top) / std::max(1, measure.LineHeight()));
    const int line = LineOf(LayOut(h, text), s.caret);
    if (line < s.firstLine) s.firstLine = line;
    else if (line >= s.firstLine + visible) s.firstLine = line - visible + 1;
  }
  Redraw(h);
}

// Both ends are clamped to the text, so callers may pass positions beyond it. The view is not
// scrolled here; callers that want the caret in sight call ScrollToCaret afterwards.
void Select(HWND h, int anchor, int caret) {
  EditState& s = States().Of(h);
  const int length = GetWindowTextLengthW(h);
  s.anchor = std::clamp(anchor, 0, length);
  s.caret = std::clamp(caret, 0, length);
  Redraw(h);
}

std::pair<int, int> Selection(HWND h) {
  const EditState& s = States().Of(h);
  return {std::min(s.anchor, s.caret), std::max(s.anchor, s.caret)};
}

// Replaces the selection with `insert` as the user's edit: the limit holds,
// and the parent hears EN_UPDATE and EN_CHANGE. False when nothing changed.
bool ReplaceSelection(HWND h, std::u16string insert, bool byUser) {
  EditState& s = States().Of(h);
  std::u16string text = WindowText(h);
  const auto [from, to] = Selection(h);
  // The selection's characters count as free, as they are about to go. With a limit of 10, 8
  // characters and 3 of them selected, 5 fit; a longer insert is cut to that and the parent gets
  // EN_MAXTEXT.
  const int room = s.limit - ((int)text.size() - (to - from));
  if ((int)insert.size() > room) {
    insert.resize((size_t)std::max(0, room));
    Notify(h, EN_MAXTEXT);
    if (insert.empty() && from == to) return false;
  }
  text.replace((size_t)from, (size_t)(to - from), insert);
  StoreText(h, text);
  s.anchor = s.caret = from + (int)insert.size();
  s.modified = true;
  ScrollToCaret(h);
  // The notifications come last, when text, caret and scroll position agree, so a handler that
  // reads the control sees the finished edit. EM_REPLACESEL passes false for byUser, which keeps
  // it silent only before WM_CREATE.
  if (byUser || s.created) {
    Notify(h, EN_UPDATE);
    Notify(h, EN_CHANGE);
  }
  return true;
}

void CopySelection(HWND h) {
  const auto [from, to] = Selection(h);
  // Leaves before the clipboard is opened, so an empty selection does not wipe what is there, and
  // the text behind a password's asterisks is not put on it.
  if (from == to || (Style(h) & ES_PASSWORD)) return;
  const std::u16string chosen = WindowText(h).substr((size_t)from, (size_t)(to - from));
  if (!OpenClipboard(h)) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (chosen.size() + 1) * sizeof(char16_t));
  if (memory) {
    auto* out = (char16_t*)GlobalLock(memory);
    std::copy(chosen.begin(), chosen.end(), out);
    out[chosen.size()] = 0;
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds the memory belongs to the clipboard and must not be freed or
    // written here, which is why it is filled and unlocked first.
    SetClipboardData(CF_UNICODETEXT, memory);
  }
  CloseClipboard();
}

void Paste(HWND h) {
  if (ReadOnly(h) || !OpenClipboard(h)) return;
  std::u16string pasted;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const auto* text = (const char16_t*)GlobalLock(data);
    const size_t capacity = GlobalSize(data) / sizeof(char16_t);
    // The search for the NUL stops at the size of the block, so data without a terminator is not
    // read past its end.
    if (text) pasted.assign(text, std::find(text, text + capacity, u'\0'));
    GlobalUnlock(data);
  }
  // Closed before the text goes in, because ReplaceSelection calls into the parent, whose handler
  // may want the clipboard itself.
  CloseClipboard();
  if (!Multiline(h)) {
    // One line keeps only the first line of what was copied.
    const size_t end = pasted.find_first_of(u"\r\n");
    if (end != std::u16string::npos) pasted.resize(end);
  }
  if (Style(h) & ES_NUMBER)
    if (std::any_of(pasted.begin(), pasted.end(), [](char16_t c) { return c < u'0' || c > u'9'; })) {
      // One character that is not a digit refuses the whole paste: "12a" inserts nothing. In a
      // multi-line edit a line break refuses it too.
      MessageBeep(0);
      return;
    }
  ReplaceSelection(h, pasted, true);
}

void Typed(HWND h, WCHAR c) {
  switch (c) {
    case 0x01: Select(h, 0, GetWindowTextLengthW(h)); return;  // Ctrl+A
    case 0x03: CopySelection(h); return;                       // Ctrl+C
    case 0x16: Paste(h); return;                               // Ctrl+V
    case 0x18:                                                 // Ctrl+X
      if (ReadOnly(h)) return;
      CopySelection(h);
      ReplaceSelection(h, u"", true);
      return;
    case 0x08: {  // Backspace
      if (ReadOnly(h)) return;
      auto [from, to] = Selection(h);
      // Without a selection the character before the caret is selected first, and the replacement
      // below deletes it: a caret at 5 selects 4 to 5 and ends at 4.
      if (from == to && from > 0) Select(h, from - 1, to);
      ReplaceSelection(h, u"", true);
      return;
    }
  }
  // Drops the control characters not handled above, Tab and Escape among them. Enter passes only
  // in a multi-line edit with ES_WANTRETURN, and is then stored as CRLF, which takes two
  // characters of the limit.
  if (c < 0x20 && !(c == u'\r' && Multiline(h) && (Style(h) & ES_WANTRETURN))) return;
  if (ReadOnly(h) || ((Style(h) & ES_NUMBER) && (c < u'0' || c > u'9'))) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(h, c == u'\r' ? std::u16string(u"\r\n") : std::u16string(1, (char16_t)c), true);
}

int IndexAt(HWND h, POINT point) {
  const EditState& s = States().Of(h);
  const std::u16string text = WindowText(h);
  const RECT area = TextArea(h);
  MeasureDC measure(h);
  const std::vector<Line> lines = LayOut(h, text);
  int line = 0;
  // A point above or below the text area gives a line outside the visible ones, held within the
  // text. That is how dragging past the edge scrolls: WM_MOUSEMOVE puts the caret there and calls
  // ScrollToCaret.
  if (Multiline(h))
    line = std::clamp(s.firstLine + (int)(point.y - area.top) / std::max(1, measure.LineHeight()), 0,
                      (int)lines.size() - 1);
  const Line& l = lines[(size_t)line];
  const int x = point.x - area.left + (Multiline(h) ? 0 : s.scrollX);
  const std::u16string part = text.substr((size_t)l.begin, (size_t)(l.end - l.begin));
  int best = l.begin;
  // Takes the first gap whose following character has its middle to the right of the point. With
  // characters 10 wide, x = 14 gives index 1 and x = 16 gives 2. A point past the last character
  // gives the line's end.
  for (int i = 0; i <= (int)part.size(); ++i) {
    const int left = measure.Width(part, (size_t)i);
    const int right = i < (int)part.size() ? measure.Width(part, (size_t)i + 1) : left;
    best = l.begin + i;
    if (x < (left + right) / 2) break;
  }
  return best;
}

void KeyDown(HWND h, WPARAM key) {
  EditState& s = States().Of(h);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const int length = GetWindowTextLengthW(h);
  int caret = s.caret;
  switch (key) {
    case VK_LEFT: caret = std::max(0, caret - 1); break;
    case VK_RIGHT: caret = std::min(length, caret + 1); break;
    // Home and End go to the ends of the whole text, in multi-line edits too, not to those of the
    // visual line.
    case VK_HOME: caret = 0; break;
    case VK_END: caret = length; break;
    case VK_UP:
    case VK_DOWN: {
      if (!Multiline(h)) return;
      const std::vector<Line> lines = LayOut(h, WindowText(h));
      const int line = LineOf(lines, caret);
      const int target = std::clamp(line + (key == VK_UP ? -1 : 1), 0, (int)lines.size() - 1);
      // The column is counted in characters, not pixels, and is not remembered between key
      // presses. From column 10 to a line of 4 characters the caret lands at that line's end.
      const int column = caret - lines[(size_t)line].begin;
      caret = std::min(lines[(size_t)target].begin + column, lines[(size_t)target].end);
      break;
    }
    case VK_DELETE: {
      if (ReadOnly(h)) return;
      auto [from, to] = Selection(h);
      if (from == to && to < length) Select(h, from, to + 1);
      ReplaceSelection(h, u"", true);
      return;
    }
    case VK_INSERT:
      if (GetKeyState(VK_SHIFT) < 0) Paste(h);
      else if (GetKeyState(VK_CONTROL) < 0) CopySelection(h);
      return;
    // Returns before the Select below, so keys that do not move the caret leave the selection for
    // the WM_CHAR that may follow.
    default: return;
  }
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends meet at
  // the new caret.
  Select(h, shift ? s.anchor : caret, caret);
  ScrollToCaret(h);
}

void Paint(HWND h, WPARAM wParam) {
  EditState& s = States().Of(h);
  ControlPaint paint(h, wParam, s.font);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  // Read-only and disabled edits take the static colours, as on Windows.
  HBRUSH background = ControlColors(h, dc, (ReadOnly(h) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT client = paint.client();
  FillRect(dc, &client, background);
  if (GetWindowLongW(h, GWL_EXSTYLE) & 0x00000200L) DrawControlEdge(dc, client, Edge::Field);
  const RECT area = TextArea(h);
  HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
  // Without the clip, text scrolled off the left or too long for the area would be drawn over the
  // margin and the edge.
  SelectClipRgn(dc, clip);
  std::u16string text = WindowText(h);
  // Masked before the layout, so the band and the caret are placed by the widths of the asterisks.
  // There is one for each UTF-16 unit, which keeps the selection's indexes valid.
  if (Style(h) & ES_PASSWORD) text.assign(text.size(), u'*');
  const std::vector<Line> lines = LayOut(h, text);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const auto [from, to] = Selection(h);
  const bool showSelection = s.focused || (Style(h) & ES_NOHIDESEL);
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // Read after the parent's colours and the grey of a disabled edit are set, so that drawing goes
  // back to the right colour after each highlighted stretch.
  const COLORREF textColor = GetTextColor(dc);
  for (int i = Multiline(h) ? s.firstLine : 0; i < (int)lines.size(); ++i) {
    const int y = area.top + (i - (Multiline(h) ? s.firstLine : 0)) * metrics.tmHeight;
    if (y >= area.bottom) break;
    const Line& l = lines[(size_t)i];
    const std::u16string part = text.substr((size_t)l.begin, (size_t)(l.end - l.begin));
    const int x0 = area.left - (Multiline(h) ? 0 : s.scrollX);
    auto width = [&](int count) {
      SIZE size{};
      if (count > 0) GetTextExtentPoint32W(dc, part.c_str(), count, &size);
      return (int)size.cx;
    };
    TextOutW(dc, x0, y, part.c_str(), (int)part.size());
    // The part of the selection on this line: 3 to 12 on a line [5, 10) gives 5 to 10. It is drawn
    // a second time over the plain text, in the highlight colours.
    const int selFrom = std::max(from, l.begin), selTo = std::min(to, l.end);
    if (showSelection && selFrom < selTo) {
      RECT band{x0 + width(selFrom - l.begin), y, x0 + width(selTo - l.begin), y + metrics.tmHeight};
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      const std::u16string chosen = part.substr((size_t)(selFrom - l.begin), (size_t)(selTo - selFrom));
      TextOutW(dc, band.left, y, chosen.c_str(), (int)chosen.size());
      SetTextColor(dc, textColor);
    }
    // The caret shows only with the focus and without a selection. LineOf picks a single line for
    // it, so a caret at a wrap is not drawn on both.
    if (s.focused && from == to && LineOf(lines, s.caret) == i) {
      const int x = x0 + width(s.caret - l.begin);
      RECT caret{x, y, x + 1, y + metrics.tmHeight};
      FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

// Input cases change the state or the text and invalidate the window; drawing happens in WM_PAINT
// alone. Messages that break out of the switch, or have no case, go on to DefWindowProcW.
LRESULT CALLBACK EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: States().Of(h).created = true; return 0;
    // The last message a window gets, so its state can go here; forgetting it earlier would let a
    // later message work on fresh defaults.
    case WM_NCDESTROY: States().Forget(h); break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Without this flag the dialog keeps Enter for its default button; with it, Tab and Escape
      // come to the edit as well.
      if (Multiline(h) && (Style(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFONT:
      States().Of(h).font = (HFONT)wParam;
      if (LOWORD(lParam)) Redraw(h);
      return 0;
    case WM_GETFONT: return (LRESULT)States().Of(h).font;
    case WM_SETTEXT: {
      EditState& s = States().Of(h);
      // The text is stored before the state is reset and the parent told. Text set this way is not
      // held to the limit and counts as unmodified.
      DefWindowProcW(h, message, wParam, lParam);
      s.anchor = s.caret = 0;
      s.scrollX = 0;
      s.firstLine = 0;
      s.modified = false;
      Redraw(h);
      if (s.created) {
        Notify(h, EN_UPDATE);
        Notify(h, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_ENABLE: Redraw(h); return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(h, wParam); return 0;
    case WM_SETFOCUS:
      States().Of(h).focused = true;
      Redraw(h);
      Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      States().Of(h).focused = false;
      Redraw(h);
      Notify(h, EN_KILLFOCUS);
      return 0;
    case WM_CHAR: Typed(h, (WCHAR)wParam); return 0;
    case WM_KEYDOWN: KeyDown(h, wParam); return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      const int at = IndexAt(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Shift keeps the old anchor and extends the selection to the click; a plain click starts a
      // new one there. The capture taken below keeps the drag going outside the window.
      Select(h, (wParam & MK_SHIFT) ? States().Of(h).anchor : at, at);
      States().Of(h).selecting = true;
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (States().Of(h).selecting && GetCapture() == h) {
        const int at = IndexAt(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        Select(h, States().Of(h).anchor, at);
        ScrollToCaret(h);
      }
      return 0;
    case WM_LBUTTONUP:
      if (States().Of(h).selecting) {
        States().Of(h).selecting = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    // Another window took the mouse, so no button-up may come; ending the drag here keeps later
    // moves from changing the selection.
    case WM_CAPTURECHANGED: States().Of(h).selecting = false; return 0;
    case EM_GETSEL: {
      const auto [from, to] = Selection(h);
      if (wParam) *(DWORD*)wParam = (DWORD)from;
      if (lParam) *(DWORD*)lParam = (DWORD)to;
      // The answer holds only the low 16 bits of each end, so 70000 comes back as 4464; the
      // pointers above receive the full values.
      return MAKELONG(from, to);
    }
    case EM_SETSEL: {
      const int length = GetWindowTextLengthW(h);
      int from = (int)wParam, to = (int)lParam;
      if (from < 0) {
        // -1 takes the selection away and leaves the caret where it was.
        const int caret = States().Of(h).caret;
        Select(h, caret, caret);
        return 0;
      }
      // A negative end means the end of the text, so 0 and -1 select everything. The caret goes to
      // `to`, even when that is before `from`.
      if (to < 0 || to > length) to = length;
      Select(h, from, to);
      return 0;
    }
    case EM_SCROLLCARET: ScrollToCaret(h); return TRUE;
    case EM_REPLACESEL: ReplaceSelection(h, lParam ? (LPCWSTR)lParam : u"", false); return 0;
    // Zero means the largest limit. It bounds later insertions only: text already longer than the
    // new limit is not cut.
    case EM_LIMITTEXT: States().Of(h).limit = wParam ? (int)std::min<WPARAM>(wParam, 0x7FFFFFFE) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return States().Of(h).limit;
    case EM_SETREADONLY:
      // The style bit is the only record of this; ReadOnly looks it up each time, so the change
      // holds from the next key on.
      SetWindowLongW(h, GWL_STYLE, (LONG)(wParam ? Style(h) | ES_READONLY : Style(h) & ~ES_READONLY));
      Redraw(h);
      return TRUE;
    case EM_GETMODIFY: return States().Of(h).modified;
    case EM_SETMODIFY: States().Of(h).modified = wParam != 0; return 0;
    // Counts visual lines, so a wrapped paragraph adds more than one; empty text counts as 1.
    case EM_GETLINECOUNT: return (LRESULT)LayOut(h, WindowText(h)).size();
    case WM_COPY: CopySelection(h); return 0;
    case WM_CUT:
      if (!ReadOnly(h)) {
        CopySelection(h);
        ReplaceSelection(h, u"", true);
      }
      return 0;
    case WM_PASTE: Paste(h); return 0;
    case WM_CLEAR:
      if (!ReadOnly(h)) ReplaceSelection(h, u"", true);
      return 0;
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

// The class is registered while static objects are initialised; the variable exists only to make
// that call run.
[[maybe_unused]] const bool g_registered =
    RegisterSystemClass(u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0, -1);

}  // namespace
