/*
 * Chooses a frame from the button's state by fixed precedence and copies it out of the strip.
 */
#include "SkinButtonFrames.h"

#include "DrawTransparent.h"

int SkinButtonFrameIndex(bool pressed, bool disabled, BOOL latched, BOOL hover, int frames) {
  int index = 0;
  if (pressed)
    index = 1;
  else if (disabled || latched)
    index = 3;
  else if (hover)
    index = 2;
  if (frames < 1) frames = 1;
  // A strip with fewer frames shows its last one instead: with 3 frames a disabled button gets
  // frame 2, with 1 frame every state gets 0.
  return index >= frames ? frames - 1 : index;
}

void DrawSkinButtonFrame(HDC dc, HBITMAP strip, int frames, int index, COLORREF key) {
  if (strip == nullptr) return;
  BITMAP info{};
  if (GetObjectW(strip, sizeof info, &info) == 0) return;
  const int frameWidth = info.bmWidth / (frames > 1 ? frames : 1);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, strip);
  if (key != 0)
    DrawTransparent(dc, 0, 0, frameWidth, info.bmHeight, source, index * frameWidth, 0, 0, 0, key);
  else
    BitBlt(dc, 0, 0, frameWidth, info.bmHeight, source, index * frameWidth, 0, SRCCOPY);
  // The strip stays the caller's, so it must be deselected before the DC goes.
  SelectObject(source, old);
  DeleteDC(source);
}
