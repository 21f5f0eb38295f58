/*
 * Turns cursor handles into SDL cursors and puts the current one on the pointer. Show is called on
 * each pass of the display loop, so it compares with the last state before it touches SDL. A
 * handle seen for the first time goes through Make, and the result stays in m_made until the
 * destructor frees it.
 */
#include "display/sdl_cursors.h"

#include "display/icon_image.h"
#include "resources/icons.h"

namespace pelko::display {

namespace {

struct StockShape {
  LPCWSTR id;
  SDL_SystemCursor shape;
};

// SDL has no up-arrow or help shape, so both fall back to the plain arrow.
const StockShape kStock[] = {
    {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},         {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
    {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},           {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR},
    {IDC_UPARROW, SDL_SYSTEM_CURSOR_ARROW},       {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
    {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW},   {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},
    {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},       {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL},
    {IDC_NO, SDL_SYSTEM_CURSOR_NO},               {IDC_HAND, SDL_SYSTEM_CURSOR_HAND},
    {IDC_APPSTARTING, SDL_SYSTEM_CURSOR_WAITARROW}, {IDC_HELP, SDL_SYSTEM_CURSOR_ARROW},
};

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
  // After a hidden spell even the same cursor goes on, since the pointer must be enabled again.
  if (!wasHidden && m_any && cursor == m_shown) return;
  m_any = true;
  m_shown = cursor;
  auto made = m_made.find(cursor);
  // A null result is kept too, so a handle that gave no cursor is not tried again.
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
  std::optional<IconImage> image = IconImageOf(cursor);
  if (!image) return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (!image->AnyVisible()) return nullptr;  // a blank cursor hides the pointer
  // The surface borrows the image's pixels, so image must outlive it; a row 32 pixels wide takes
  // 128 bytes.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image->argb.data(), image->width, image->height, 32,
                                                            image->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  SDL_Cursor* made = SDL_CreateColorCursor(surface, image->hotspotX, image->hotspotY);
  SDL_FreeSurface(surface);
  return made;
}

}  // namespace pelko::display
