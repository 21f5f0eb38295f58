// Stock objects, selection into DCs, deletion and GetObject.
#include <cstring>

#include "base/errors.h"
#include "gdi/bitmaps.h"
#include "gdi/dc_object.h"
#include "gdi/font_object.h"
#include "gdi/gdiobj.h"
#include "gdi/regions.h"
#include "gdi/shapes.h"

using namespace pelko::gdi;

namespace {

// Setting stock before the brush is registered makes DeleteObject report success on its handle
// without removing it. A true followsDc marks DC_BRUSH, whose colour belongs to the DC it is used
// in rather than to the shared object.
HGDIOBJ MakeStockBrush(UINT style, COLORREF color, bool followsDc = false) {
  auto brush = std::make_shared<Brush>();
  brush->style = style;
  brush->color = color;
  brush->followsDcColor = followsDc;
  brush->stock = true;
  return RegisterObject(brush);
}

HGDIOBJ MakeStockPen(UINT style, COLORREF color, bool followsDc = false) {
  auto pen = std::make_shared<Pen>();
  pen->style = style;
  pen->color = color;
  pen->followsDcColor = followsDc;
  pen->stock = true;
  return RegisterObject(pen);
}

// A negative height asks for a character height and a positive one for a cell height, as in
// LOGFONT. The GUI font's -12 is 9 pt at 96 dpi: 9 * 96 / 72 = 12.
HGDIOBJ MakeStockFont(int height, const char16_t* face) {
  auto font = std::make_shared<Font>();
  font->log.lfHeight = height;
  font->log.lfWeight = FW_NORMAL;
  font->log.lfCharSet = SHIFTJIS_CHARSET;
  // The extra 1 copies the terminating zero too: "MS UI Gothic" is 12 characters, so 13 are
  // copied. A face name must fit lfFaceName with its terminator.
  std::memcpy(font->log.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * sizeof(WCHAR));
  font->stock = true;
  return RegisterObject(font);
}

// Builds the stock objects once and keeps their handles by stock index. Index 9 has no object and
// stays null, which GetStockObject turns into an error.
struct StockObjects {
  HGDIOBJ objects[20] = {};
  StockObjects() {
    objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    objects[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255), true);
    objects[DC_PEN] = MakeStockPen(PS_SOLID, 0, true);
    // The Japanese system's fonts: the dialog font is MS UI Gothic 9 pt.
    const HGDIOBJ gui = MakeStockFont(-12, u"MS UI Gothic");
    objects[DEFAULT_GUI_FONT] = gui;
    objects[SYSTEM_FONT] = MakeStockFont(16, u"MS PGothic");
    // Fonts that share a face and size share one object, so GetStockObject returns the same handle
    // for each of these indices.
    objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
    objects[ANSI_VAR_FONT] = gui;
    objects[OEM_FIXED_FONT] = MakeStockFont(12, u"MS Gothic");
    objects[ANSI_FIXED_FONT] = objects[OEM_FIXED_FONT];
    objects[SYSTEM_FIXED_FONT] = objects[OEM_FIXED_FONT];
    // The 1x1 monochrome bitmap every memory DC starts with.
    auto bitmap = MakeBitmap(1, 1, 1, false, true);
    // One bitmap serves many DCs at once, so its selectedCount can exceed 1. The stock flag keeps
    // DeleteObject from removing it.
    bitmap->stock = true;
    // Slot 15 is a gap in the public stock numbers, between DEVICE_DEFAULT_FONT (14) and
    // SYSTEM_FIXED_FONT (16).
    objects[15] = RegisterObject(bitmap);
  }
};

// Built on first use and never destroyed, so the handles stay valid while static destructors run.
StockObjects& Stock() {
  static StockObjects* stock = new StockObjects;
  return *stock;
}

}  // namespace

namespace pelko::gdi {
// Reads slot 15 directly, because GetStockObject refuses that index.
HGDIOBJ DefaultBitmapHandle() { return Stock().objects[15]; }
}  // namespace pelko::gdi

extern "C" HGDIOBJ WINAPI GetStockObject(int index) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  // The range tests must come first, since they guard the array access at the end of the
  // condition.
  if (index < 0 || index >= 20 || index == 15 || Stock().objects[index] == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Stock().objects[index];
}

// Replaces the DC's current object of the same kind and returns the old handle, so that the caller
// can select it back. For brushes, pens, fonts and bitmaps the state keeps both the handle, to
// report it, and a shared pointer, which keeps the object alive even after its handle is deleted.
extern "C" HGDIOBJ WINAPI SelectObject(HDC dcHandle, HGDIOBJ handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  std::shared_ptr<Object> object = FindObject(handle);
  if (!dc || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& s = dc->state;
  HGDIOBJ previous = nullptr;
  switch (object->type) {
    case OBJ_BRUSH:
      previous = s.brushHandle;
      s.brushHandle = handle;
      s.brush = std::static_pointer_cast<Brush>(object);
      return previous;
    case OBJ_PEN:
      previous = s.penHandle;
      s.penHandle = handle;
      s.pen = std::static_pointer_cast<Pen>(object);
      return previous;
    case OBJ_FONT:
      previous = s.fontHandle;
      s.fontHandle = handle;
      s.font = std::static_pointer_cast<Font>(object);
      return previous;
    case OBJ_BITMAP: {
      // Only memory DCs take bitmaps; a window DC draws on its window.
      if (dc->type != OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      auto bitmap = std::static_pointer_cast<Bitmap>(object);
      previous = s.bitmapHandle;
      // The old bitmap is reached through s.bitmap, so its count must drop before that pointer is
      // replaced. Selecting the same bitmap again leaves its count unchanged: 1, 0, 1.
      if (s.bitmap) --s.bitmap->selectedCount;
      ++bitmap->selectedCount;
      s.bitmapHandle = handle;
      s.bitmap = bitmap;
      // The drawable area follows the new bitmap: a 640 by 480 one gives (0, 0, 640, 480).
      dc->visible = RegionData(0, 0, bitmap->width, bitmap->height);
      return previous;
    }
    case OBJ_REGION: {
      // A region becomes the DC's clip, so there is no previous handle to return. The result is
      // SelectClipRgn's int code cast to a handle, and callers must not select or delete it.
      const int result = SelectClipRgn(dcHandle, static_cast<HRGN>(handle));
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(result));
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
  }
}

// Drops the table's reference to an object. DC handles are refused here even though they live in
// the same table.
extern "C" BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<Object> object = FindObject(handle);
  if (!object || object->type == OBJ_DC || object->type == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->stock) return TRUE;  // stock objects never go away
  // A bitmap still selected into a DC stays; its owner deletes it later.
  if (object->type == OBJ_BITMAP && object->selectedCount > 0) return FALSE;
  // Only the handle goes at once. A brush, pen or font still selected in a DC lives on through the
  // shared pointer in that DC's state.
  RemoveObject(handle);
  return TRUE;
}

// Builds the public structure for the object's kind on the stack, then lets answer copy as much of
// it as the caller has room for.
extern "C" int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<Object> object = FindObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto answer = [&](const void* data, int bytes) {
    // A null buffer asks for the size needed and copies nothing.
    if (buffer == nullptr) return bytes;
    // A short buffer gets the leading bytes: size 4 on a font yields just lfHeight, and 4 is
    // returned.
    const int copied = size < bytes ? size : bytes;
    std::memcpy(buffer, data, copied);
    return copied;
  };
  switch (object->type) {
    case OBJ_BITMAP: {
      const Bitmap& b = static_cast<const Bitmap&>(*object);
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b.width;
      ds.dsBm.bmHeight = b.height;
      ds.dsBm.bmWidthBytes = b.stride;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bitsPerPixel);
      // Only a DIB section exposes its pixel memory; for other bitmaps the pointer is null.
      ds.dsBm.bmBits = b.dib ? b.bits : nullptr;
      // The full DIBSECTION is given only when size has room for it. A query with size 0 and a
      // null buffer therefore reports sizeof(BITMAP), even for a DIB section.
      if (b.dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
        ds.dsBmih = b.dibHeader;
        return answer(&ds, sizeof(DIBSECTION));
      }
      return answer(&ds.dsBm, sizeof(BITMAP));
    }
    case OBJ_BRUSH: {
      const Brush& b = static_cast<const Brush&>(*object);
      LOGBRUSH lb{b.style, b.color, 0};
      return answer(&lb, sizeof(lb));
    }
    case OBJ_PEN: {
      const Pen& p = static_cast<const Pen&>(*object);
      // LOGPEN keeps the width in the x of a POINT; y is unused.
      LOGPEN lp{p.style, POINT{p.width, 0}, p.color};
      return answer(&lp, sizeof(lp));
    }
    case OBJ_FONT:
      return answer(&static_cast<const Font&>(*object).log, sizeof(LOGFONTW));
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}

// Needs no lock of its own: FindObject locks for the lookup, the shared pointer keeps the object
// alive, and type is const.
extern "C" DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  std::shared_ptr<Object> object = FindObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->type;
}

// Returns the handle stored by the last selection without changing the DC. Regions have no case
// here, because SelectObject stores no handle for them.
extern "C" HGDIOBJ WINAPI GetCurrentObject(HDC dcHandle, UINT type) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BRUSH: return dc->state.brushHandle;
    case OBJ_PEN: return dc->state.penHandle;
    case OBJ_FONT: return dc->state.fontHandle;
    case OBJ_BITMAP: return dc->state.bitmapHandle;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
