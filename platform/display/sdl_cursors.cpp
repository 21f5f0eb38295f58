#include "display/sdl_cursors.h"

#include <vector>

#include "display/paint.h"
#include "gdi/bitmaps.h"
#include "gdi/gdiobj.h"
#include "resources/icons.h"

namespace pelko::display {

namespace {

struct StockShape {
  LPCWSTR id;
  SDL_SystemCursor shape;
};

const StockShape kStock[] = {
    {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},         {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
    {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},           {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR},
    {IDC_UPARROW, SDL_SYSTEM_CURSOR_ARROW},       {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
    {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW},   {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},
    {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},       {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL},
    {IDC_NO, SDL_SYSTEM_CURSOR_NO},               {IDC_HAND, SDL_SYSTEM_CURSOR_HAND},
    {IDC_APPSTARTING, SDL_SYSTEM_CURSOR_WAITARROW}, {IDC_HELP, SDL_SYSTEM_CURSOR_ARROW},
};

// The bitmap's pixels as 0x00RRGGBB, top row first.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = width;
  request.bmiHeader.biHeight = -height;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) pixels.clear();
  return pixels;
}

}  // namespace

SdlCursors::~SdlCursors() {
  for (auto& [handle, cursor] : m_made)
    if (cursor) SDL_FreeCursor(cursor);
}

void SdlCursors::Show(HCURSOR cursor, bool showing) {
  if (!showing) {
    if (!m_hidden) SDL_ShowCursor(SDL_DISABLE);
    m_hidden = true;
    return;
  }
  const bool wasHidden = m_hidden;
  m_hidden = false;
  if (!m_any && cursor == nullptr) {  // the desktop's pointer until one is set
    if (wasHidden) SDL_ShowCursor(SDL_ENABLE);
    return;
  }
  if (!wasHidden && m_any && cursor == m_shown) return;
  m_any = true;
  m_shown = cursor;
  auto made = m_made.find(cursor);
  SDL_Cursor* shape = made != m_made.end() ? made->second : (m_made[cursor] = Make(cursor));
  if (shape == nullptr) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_SetCursor(shape);
  SDL_ShowCursor(SDL_ENABLE);
}

SDL_Cursor* SdlCursors::Make(HCURSOR cursor) {
  if (cursor == nullptr) return nullptr;
  for (const StockShape& stock : kStock)
    if (LoadCursorW(nullptr, stock.id) == cursor) return SDL_CreateSystemCursor(stock.shape);
  ICONINFO info{};
  if (!GetIconInfo(cursor, &info)) return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  BITMAP shape{};
  GetObjectW(info.hbmColor, sizeof shape, &shape);
  const int width = shape.bmWidth, height = shape.bmHeight;
  const std::vector<uint32_t> colour = PixelsOf(info.hbmColor, width, height);
  const std::vector<uint32_t> mask = PixelsOf(info.hbmMask, width, height);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  if (colour.empty() || mask.empty()) return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  // AND mask set: the screen shows through (or is inverted, shown black here).
  std::vector<uint32_t> argb(colour.size());
  bool visible = false;
  for (size_t i = 0; i < argb.size(); ++i) {
    const bool through = (mask[i] & 0xFFFFFF) != 0;
    if (!through) argb[i] = 0xFF000000u | colour[i];
    else if ((colour[i] & 0xFFFFFF) != 0) argb[i] = 0xFF000000u;
    else argb[i] = 0;
    visible = visible || argb[i] != 0;
  }
  if (!visible) return nullptr;  // a blank cursor hides the pointer
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  SDL_Cursor* made = SDL_CreateColorCursor(surface, static_cast<int>(info.xHotspot), static_cast<int>(info.yHotspot));
  SDL_FreeSurface(surface);
  return made;
}

}  // namespace pelko::display
