// The Static class: text, rectangles and frames, etched lines, bitmaps and
// icons, and owner drawing. Only with SS_NOTIFY does it take the mouse.
#include <atomic>

#include "gdi/gdi.h"
#include "user/control_paint.h"
#include "user/input.h"
#include "user/statics.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

// Byte offsets into the window's extra bytes: the font handle takes 0 to 7 and the image handle 8
// to 15, so a further field needs a larger kWindowExtra.
constexpr int kFontIndex = 0;
constexpr int kImageIndex = 8;
constexpr int kWindowExtra = 16;
constexpr UINT kImageBitmap = 0;
constexpr UINT kImageIcon = 1;

// Windows of several threads may read the hooks while they are being set. Each reader loads the
// pointer once into a local, so its null test and its call see the same value.
std::atomic<PelkoControlImageLoader> g_imageLoader{nullptr};
std::atomic<PelkoControlIconPainter> g_iconPainter{nullptr};

DWORD Style(HWND h) { return (DWORD)GetWindowLongW(h, GWL_STYLE); }
DWORD Kind(HWND h) { return Style(h) & SS_TYPEMASK; }
HFONT Font(HWND h) { return (HFONT)GetWindowLongPtrW(h, kFontIndex); }

void Notify(HWND h, WORD code) {
  // Sent rather than posted, so the parent has handled the notification before the control goes
  // on. Without a parent nobody is told.
  if (HWND parent = GetParent(h)) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  // A bitmap can't be deleted while it is selected into a DC, so the old object goes back before
  // the DC is deleted.
  SelectObject(source, old);
  DeleteDC(source);
}

void PaintText(HWND h, HDC dc, const RECT& client, bool enabled) {
  const DWORD style = Style(h);
  HBRUSH background = ControlColors(h, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  // DT_VCENTER works only together with DT_SINGLELINE, so word breaking is dropped: SS_CENTER with
  // SS_CENTERIMAGE ends as DT_CENTER, DT_SINGLELINE and DT_VCENTER.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;  // a word longer than a line breaks, as in an edit control
  // The two bits are compared as one field, because SS_WORDELLIPSIS (0xC000) contains both
  // SS_ENDELLIPSIS (0x4000) and SS_PATHELLIPSIS (0x8000); a test of single bits would take it for
  // one of those.
  if ((style & SS_ELLIPSISMASK) == SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  else if ((style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS) format |= DT_PATH_ELLIPSIS;
  else if ((style & SS_ELLIPSISMASK) == SS_WORDELLIPSIS) format |= DT_WORD_ELLIPSIS;
  DrawControlText(dc, WindowText(h).c_str(), client, format, enabled);
}

// The style's type bits choose one way of drawing. Types without a case of their own, such as
// SS_USERITEM, are painted as left-aligned text.
void Paint(HWND h, WPARAM wParam) {
  ControlPaint paint(h, wParam, Font(h));
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  RECT client = paint.client();
  const bool enabled = IsWindowEnabled(h) != FALSE;
  if (Style(h) & SS_SUNKEN) DrawControlEdge(dc, client, Edge::Field);
  switch (Kind(h)) {
    case SS_BLACKRECT: FillWithSysColor(dc, client, COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: FillWithSysColor(dc, client, COLOR_BTNSHADOW); break;
    case SS_WHITERECT: FillWithSysColor(dc, client, COLOR_WINDOW); break;
    case SS_BLACKFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ETCHEDFRAME: DrawControlEdge(dc, client, Edge::Etched); break;
    case SS_ETCHEDHORZ: {
      // Only the top two pixel rows carry the line, however tall the control is.
      RECT line{client.left, client.top, client.right, client.top + 2};
      DrawControlEdge(dc, line, Edge::Etched);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT line{client.left, client.top, client.left + 2, client.bottom};
      DrawControlEdge(dc, line, Edge::Etched);
      break;
    }
    case SS_BITMAP:
    case SS_ICON: {
      FillRect(dc, &client, ControlColors(h, dc, WM_CTLCOLORSTATIC));
      const HANDLE image = (HANDLE)GetWindowLongPtrW(h, kImageIndex);
      if (image == nullptr) break;
      if (Kind(h) == SS_BITMAP) DrawBitmap(dc, (HBITMAP)image, client.left, client.top);
      else PelkoPaintIcon(dc, client.left, client.top, 0, 0, (HICON)image);
      break;
    }
    case SS_OWNERDRAW: {
      ControlColors(h, dc, WM_CTLCOLORSTATIC);
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_STATIC;
      item.CtlID = (UINT)GetDlgCtrlID(h);
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = enabled ? 0 : ODS_DISABLED;
      item.hwndItem = h;
      item.hDC = dc;
      item.rcItem = client;
      // Must be sent, not posted: the item lives on this stack frame, and its DC serves only this
      // painting.
      if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, (LPARAM)&item);
      break;
    }
    default: PaintText(h, dc, client, enabled); break;
  }
}

// A template names a static's image with an ordinal: 0xFFFF, then the number.
void LoadTemplateImage(HWND h, const CREATESTRUCTW* create) {
  const DWORD kind = Kind(h);
  if ((kind != SS_BITMAP && kind != SS_ICON) || create == nullptr || create->lpszName == nullptr) return;
  PelkoControlImageLoader loader = g_imageLoader.load();
  if (loader == nullptr) return;
  LPCWSTR name = create->lpszName;
  // The name {0xFFFF, 101} becomes a pointer whose value is 101. Any other non-empty name goes to
  // the loader as a string.
  if (name[0] == 0xFFFF) name = (LPCWSTR)(ULONG_PTR)name[1];  // an ordinal, as MAKEINTRESOURCE makes
  else if (name[0] == 0) return;
  HANDLE image = loader(create->hInstance, name, kind == SS_BITMAP ? kImageBitmap : kImageIcon);
  SetWindowLongPtrW(h, kImageIndex, (LONG_PTR)image);
}

// Hands the previous image back to the caller instead of freeing it, then repaints with the new
// one.
LRESULT SetImage(HWND h, UINT type, HANDLE image) {
  // Type 0 fits only a bitmap static, and a bitmap static takes only type 0. On a mismatch the
  // stored image stays and the answer is 0.
  if ((Kind(h) == SS_BITMAP) != (type == kImageBitmap)) return 0;
  const LRESULT old = GetWindowLongPtrW(h, kImageIndex);
  SetWindowLongPtrW(h, kImageIndex, (LONG_PTR)image);
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

LRESULT CALLBACK StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = (const CREATESTRUCTW*)lParam;
      // An ordinal is no title.
      if (create && create->lpszName && create->lpszName[0] == 0xFFFF) {
        // The name is cleared in a copy, because LoadTemplateImage reads the ordinal from the
        // creation data at WM_CREATE.
        CREATESTRUCTW copy = *create;
        copy.lpszName = nullptr;
        return DefWindowProcW(h, message, wParam, (LPARAM)&copy);
      }
      break;
    }
    case WM_CREATE: LoadTemplateImage(h, (const CREATESTRUCTW*)lParam); return 0;
    // HTTRANSPARENT lets the mouse through to the window of the same thread that lies beneath, so
    // a label doesn't swallow clicks.
    case WM_NCHITTEST: return (Style(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT:
      SetWindowLongPtrW(h, kFontIndex, (LONG_PTR)wParam);
      // The low word of lParam says whether the sender wants a redraw now.
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)Font(h);
    case WM_SETTEXT: {
      // The default procedure stores the text first; the repaint asked for afterwards then shows
      // the new one.
      const LRESULT result = DefWindowProcW(h, message, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      if (Style(h) & SS_NOTIFY) Notify(h, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    // Nonzero means the background needs no more erasing. Paint fills it for text, bitmaps and
    // icons, and erasing it here as well would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(h, wParam); return 0;
    case WM_LBUTTONDOWN:
      // Tested again although hit testing already turns the mouse away, since a program can send
      // this message directly.
      if (Style(h) & SS_NOTIFY) Notify(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style(h) & SS_NOTIFY) Notify(h, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE: return SetImage(h, (UINT)wParam, (HANDLE)lParam);
    case STM_GETIMAGE: return GetWindowLongPtrW(h, kImageIndex);
    case STM_SETICON: return SetImage(h, kImageIcon, (HANDLE)wParam);
    case STM_GETICON: return Kind(h) == SS_ICON ? GetWindowLongPtrW(h, kImageIndex) : 0;
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

// Registration runs as this variable is initialised, before any code here is called for a window.
// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, and so STN_DBLCLK, to arrive.
[[maybe_unused]] const bool g_registered =
    RegisterSystemClass(u"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, kWindowExtra, -1);

}  // namespace

// Until this is called, template images aren't loaded and icons aren't drawn. Passing null
// switches a hook off again.
void PelkoSetControlImageHooks(PelkoControlImageLoader loader, PelkoControlIconPainter iconPainter) {
  g_imageLoader.store(loader);
  g_iconPainter.store(iconPainter);
}

BOOL PelkoPaintIcon(HDC dc, int x, int y, int width, int height, HICON icon) {
  PelkoControlIconPainter painter = g_iconPainter.load();
  // FALSE also for a null icon, which never reaches the painter.
  return painter && icon ? painter(dc, x, y, width, height, icon) : FALSE;
}
