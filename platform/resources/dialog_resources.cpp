// Dialogs made from RT_DIALOG resources, read within the resource's bounds,
// and the images static controls name by resource.
#include "base/errors.h"
#include "gdi/gdi.h"
#include "resources/icons.h"
#include "resources/loadimage.h"
#include "resources/resapi.h"
#include "user/dialogs.h"
#include "user/statics.h"

namespace {

// Serves the dialog calls that name a template by resource, and gives static controls their
// images. Both entry points let FindTemplate get the template's bytes and size, then hand them on
// with the caller's parent, procedure and parameter. Apart from that, a hook set during static
// initialization passes LoadControlImage and PaintIcon to the control code.
bool FindTemplate(HINSTANCE instance, LPCWSTR name, const void** data, size_t* size) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) return false;
  *data = LockResource(LoadResource(instance, found));
  *size = SizeofResource(instance, found);
  if (*data == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  return true;
}

HANDLE LoadControlImage(HINSTANCE instance, LPCWSTR name, UINT imageType) {
  // Zero sizes and flags mean a bitmap keeps its own size and an icon is taken at 32; without
  // LR_SHARED an icon from a module is a new handle.
  return LoadImageW(instance, name, imageType, 0, 0, 0);
}

// An icon through its mask: AND the mask, then XOR the colours; stretched
// when a size is asked for.
BOOL PaintIcon(HDC dc, int x, int y, int width, int height, HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return FALSE;
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  // Without a colour bitmap the mask holds both halves, AND above XOR: a 32 x 64 mask is a 32 x 32
  // icon.
  const int own = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
  if (width <= 0 || height <= 0) {
    width = mask.bmWidth;
    height = own;
  }
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, info.hbmMask);
  StretchBlt(dc, x, y, width, height, source, 0, 0, mask.bmWidth, own, SRCAND);
  if (info.hbmColor) {
    SelectObject(source, info.hbmColor);
    StretchBlt(dc, x, y, width, height, source, 0, 0, mask.bmWidth, own, SRCINVERT);
  } else {
    // The XOR half starts at row `own` of the same mask.
    StretchBlt(dc, x, y, width, height, source, 0, own, mask.bmWidth, own, SRCINVERT);
  }
  // GDI does not delete a bitmap while a DC has it selected, so the old one goes back first.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return TRUE;
}

[[maybe_unused]] const bool g_hooks = [] {
  PelkoSetControlImageHooks(&LoadControlImage, &PaintIcon);
  return true;
}();

}  // namespace

extern "C" HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                                          LPARAM param) {
  const void* data = nullptr;
  size_t size = 0;
  if (!FindTemplate(instance, templateName, &data, &size)) return nullptr;
  return PelkoCreateDialogFromTemplate(instance, data, size, parent, proc, param);
}

extern "C" INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                                          LPARAM param) {
  const void* data = nullptr;
  size_t size = 0;
  // -1 reports the failure, as 0 can be a dialog's own result.
  if (!FindTemplate(instance, templateName, &data, &size)) return -1;
  return PelkoDialogBoxFromTemplate(instance, data, size, parent, proc, param);
}
