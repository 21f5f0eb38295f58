/*
 * Keeps the program's clipboard and joins it to the X selection. Content is held twice: as decoded
 * text and image, and as the handles set by the program or made from these on request. A thread
 * must open the clipboard before it empties, sets or reads it. What it sets reaches X only on
 * closing, while another program's content is fetched at the first read of an opening. One mutex
 * guards the shared state, and the opening thread's id decides who may use it.
 */
#include "user/clipboard.h"

#include <map>
#include <mutex>
#include <optional>

#include "base/codepage.h"
#include "base/errors.h"
#include "display/clipboard_images.h"
#include "display/x11_clipboard.h"
#include "gdi/bitmaps.h"
#include "gdi/gdiobj.h"
#include "kernel/memory.h"
#include "kernel/threads.h"
#include "display/paint.h"

using pelko::display::ClipboardImage;
using pelko::display::X11Clipboard;

namespace {

struct Clipboard {
  std::mutex mutex;
  // Zero means closed; otherwise the one thread whose calls OpenedHere lets through.
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  // Set by emptying or setting and cleared on closing. While it is set, reads use the program's
  // own content and skip the import.
  bool changed = false;
  bool imported = false;  // the content was read from another program in this opening
  HWND owner = nullptr;
  std::map<UINT, HANDLE> handles;  // set by the program or made for it; freed on emptying
  std::optional<std::u16string> text;
  std::optional<ClipboardImage> image;
};

Clipboard& TheClipboard() {
  static Clipboard* clipboard = new Clipboard;
  return *clipboard;
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }
bool IsPicture(UINT format) { return format == CF_BITMAP || format == CF_DIB; }

// A bitmap is a GDI object and the other formats are global memory, so the format decides which
// call can free the handle.
void FreeHandle(UINT format, HANDLE handle) {
  if (format == CF_BITMAP)
    DeleteObject(handle);
  else
    GlobalFree(handle);
}

// Also frees handles that GetClipboardData gave out, so a program may use those only until the
// content is replaced.
void Forget(Clipboard& c) {
  for (auto& [format, handle] : c.handles) FreeHandle(format, handle);
  c.handles.clear();
  c.text.reset();
  c.image.reset();
}

bool OpenedHere(Clipboard& c) {
  if (c.openThread == GetCurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

HGLOBAL GlobalCopy(const void* bytes, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return nullptr;
  std::memcpy(GlobalLock(memory), bytes, size);
  GlobalUnlock(memory);
  return memory;
}

// Reads up to the first null or the end of the block, so unterminated text does not run past it:
// an 8-byte UTF-16 block gives at most 4 characters. The handle is only read and stays the
// caller's.
std::optional<std::u16string> TextOf(UINT format, HANDLE handle) {
  const size_t size = GlobalSize(handle);
  const auto* bytes = static_cast<const char*>(GlobalLock(handle));
  if (bytes == nullptr) return std::nullopt;
  std::u16string text;
  if (format == CF_UNICODETEXT) {
    const auto* chars = reinterpret_cast<const char16_t*>(bytes);
    const size_t count = size / 2;
    size_t length = 0;
    while (length < count && chars[length] != 0) ++length;
    text.assign(chars, length);
  } else {
    const int length = static_cast<int>(strnlen(bytes, size));
    const int wide = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
    text.resize(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, bytes, length, text.data(), wide);
  }
  GlobalUnlock(handle);
  return text;
}

std::optional<ClipboardImage> ImageOfBitmap(HBITMAP bitmap) {
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return std::nullopt;
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = info.bmWidth;
  request.bmiHeader.biHeight = -info.bmHeight;  // top row first
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  ClipboardImage image;
  image.width = info.bmWidth;
  image.height = info.bmHeight;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(image.height), image.pixels.data(), &request,
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != image.height) return std::nullopt;
  // Clears the top byte, which 32-bit BI_RGB pixels leave unused, so only the three colour bytes
  // remain.
  for (uint32_t& pixel : image.pixels) pixel &= 0xFFFFFF;
  return image;
}

std::optional<ClipboardImage> ImageOfDib(HANDLE handle) {
  const size_t size = GlobalSize(handle);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
  if (bytes == nullptr) return std::nullopt;
  std::optional<ClipboardImage> image = pelko::display::ImageFromPackedDib({bytes, size});
  GlobalUnlock(handle);
  return image;
}

// Builds a format from the decoded text or image, so a program that set only CF_UNICODETEXT can
// also be asked for CF_TEXT. The result is null when there is nothing to build from or the handle
// cannot be made.
HANDLE MakeHandle(const Clipboard& c, UINT format) {
  // The terminator is copied too: two characters take (2 + 1) * 2 = 6 bytes.
  if (format == CF_UNICODETEXT && c.text) return GlobalCopy(c.text->c_str(), (c.text->size() + 1) * 2);
  if (format == CF_TEXT && c.text) {
    const int length = static_cast<int>(c.text->size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, c.text->data(), length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, c.text->data(), length, ansi.data(), bytes, nullptr, nullptr);
    return GlobalCopy(ansi.c_str(), ansi.size() + 1);
  }
  if (format == CF_DIB && c.image) {
    const std::vector<uint8_t> dib = pelko::display::PackedDibOf(*c.image);
    return GlobalCopy(dib.data(), dib.size());
  }
  if (format == CF_BITMAP && c.image) {
    // A bitmap compatible with the screen, as the program would make.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, c.image->width, c.image->height);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = c.image->width;
    header.bmiHeader.biHeight = -c.image->height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    if (bitmap != nullptr) SetDIBits(screen, bitmap, 0, static_cast<UINT>(c.image->height), c.image->pixels.data(),
                                     &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
  }
  return nullptr;
}

// Another program's content, read once per opening of the clipboard.
void ImportForeign(Clipboard& c, X11Clipboard& x) {
  if (c.imported) return;
  // Marked before reading, so a transfer that fails is not tried again until the next opening.
  c.imported = true;
  Forget(c);
  c.owner = nullptr;
  const std::vector<std::string> targets = x.Targets();
  auto offers = [&](const char* name) { return std::find(targets.begin(), targets.end(), name) != targets.end(); };
  // Tried in order of preference; a target that is offered but cannot be read gives way to the
  // next.
  for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"}) {
    if (!offers(target)) continue;
    if (auto bytes = x.Read(target)) {
      c.text = pelko::display::TextFromUtf8(*bytes);
      break;
    }
  }
  if (offers("image/png"))
    if (auto bytes = x.Read("image/png")) c.image = pelko::display::ImageFromPng(*bytes);
  // Used when no PNG was offered or none gave an image.
  if (!c.image && offers("image/bmp"))
    if (auto bytes = x.Read("image/bmp")) c.image = pelko::display::ImageFromBmpFile(*bytes);
}

// The X selection when another program holds it.
X11Clipboard* ForeignSelection() {
  X11Clipboard* x = X11Clipboard::Get();
  // Null both without an X clipboard and when this program holds the selection; callers then use
  // the content kept here.
  return x != nullptr && !x->Owns() ? x : nullptr;
}

}  // namespace

extern "C" BOOL WINAPI OpenClipboard(HWND owner) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.mutex);
  // The same thread may open again, which replaces the window and allows a fresh import. Openings
  // are not counted, so a single close ends them all.
  if (c.openThread != 0 && c.openThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.openThread = GetCurrentThreadId();
  c.openWindow = owner;
  c.imported = false;
  return TRUE;
}

extern "C" BOOL WINAPI CloseClipboard(void) {
  Clipboard& c = TheClipboard();
  std::optional<std::u16string> text;
  std::optional<ClipboardImage> image;
  {
    std::lock_guard<std::mutex> hold(c.mutex);
    if (!OpenedHere(c)) return FALSE;
    c.openThread = 0;
    c.openWindow = nullptr;
    // Nothing was set or emptied, so the X selection is left with whoever holds it.
    if (!c.changed) return TRUE;
    c.changed = false;
    // Copied under the lock, so that Offer below can run after the mutex is released.
    text = c.text;
    image = c.image;
  }
  if (X11Clipboard* x = X11Clipboard::Get()) x->Offer(std::move(text), std::move(image));
  return TRUE;
}

extern "C" BOOL WINAPI EmptyClipboard(void) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.mutex);
  if (!OpenedHere(c)) return FALSE;
  Forget(c);
  // The owner is the window given to OpenClipboard, so it is null if that was null.
  c.owner = c.openWindow;
  c.changed = true;
  c.imported = true;  // what another program held is gone
  return TRUE;
}

// On success the clipboard owns the handle and will free it; on failure it stays with the caller.
// Text and image are kept apart, so a program can set both in one opening.
extern "C" HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.mutex);
  if (!OpenedHere(c)) return nullptr;
  if (data == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);  // rendering on request is not offered
    return nullptr;
  }
  if (IsText(format)) {
    std::optional<std::u16string> text = TextOf(format, data);
    if (!text) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // The other text form follows the new one.
    for (UINT other : {CF_TEXT, CF_UNICODETEXT}) {
      // Drops handles made from the older text, or CF_TEXT would still return it after a new
      // CF_UNICODETEXT. The comparison spares a handle that is being set again, which must not be
      // freed.
      auto held = c.handles.find(other);
      if (held != c.handles.end() && held->second != data) {
        FreeHandle(other, held->second);
        c.handles.erase(held);
      }
    }
    c.text = std::move(text);
  } else if (IsPicture(format)) {
    std::optional<ClipboardImage> image =
        format == CF_BITMAP ? ImageOfBitmap(static_cast<HBITMAP>(data)) : ImageOfDib(data);
    if (!image) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    for (UINT other : {CF_BITMAP, CF_DIB}) {
      auto held = c.handles.find(other);
      if (held != c.handles.end() && held->second != data) {
        FreeHandle(other, held->second);
        c.handles.erase(held);
      }
    }
    c.image = std::move(image);
  } else {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  c.handles[format] = data;
  c.changed = true;
  return data;
}

extern "C" HANDLE WINAPI GetClipboardData(UINT format) {
  X11Clipboard* foreign = ForeignSelection();
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.mutex);
  if (!OpenedHere(c)) return nullptr;
  if (!c.changed) {
    // One view of the clipboard per opening: another program taking the
    // selection meanwhile must not free the handles already given out.
    if (foreign != nullptr) ImportForeign(c, *foreign);
    c.imported = true;
  }
  auto held = c.handles.find(format);
  // A repeated request gets the same handle, which still belongs to the clipboard and must not be
  // freed by the program.
  if (held != c.handles.end()) return held->second;
  HANDLE made = MakeHandle(c, format);
  if (made == nullptr) {
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  c.handles[format] = made;
  return made;
}

extern "C" BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  if (X11Clipboard* foreign = ForeignSelection()) {
    // Needs no opening and transfers no content, only the list of targets. The names below must
    // match those ImportForeign reads, or a format would be announced that cannot be fetched.
    const std::vector<std::string> targets = foreign->Targets();
    auto offers = [&](const char* name) { return std::find(targets.begin(), targets.end(), name) != targets.end(); };
    if (IsText(format)) return offers("UTF8_STRING") || offers("STRING") || offers("text/plain;charset=utf-8");
    if (IsPicture(format)) return offers("image/png") || offers("image/bmp");
    return FALSE;
  }
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.mutex);
  return (IsText(format) && c.text) || (IsPicture(format) && c.image) || c.handles.count(format) != 0;
}

extern "C" HWND WINAPI GetClipboardOwner(void) {
  if (ForeignSelection() != nullptr) return nullptr;
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> hold(c.mutex);
  return c.owner;
}
