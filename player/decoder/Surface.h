// One text layer of the decoder's overlay: its font and text style, the
// drawing of laid-out markup lines into the shared DIB, the rectangles it
// drew, and for YUV outputs their pixels turned into luma, chroma and alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "MarkupLines.h"
#include "TextStyle.h"
#include "gdi/unique_gdi_object.h"
#include <windows.h>

class Surface {
 public:
  // mode: the raster mode wanted when the font is big enough (0 GDI, 1 4x, 2 8x).
  explicit Surface(int mode);
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Takes the DIB (bottom-up, `pixels` its bits); false without one.
  bool attach(HBITMAP dib, int width, int height, int bitsPerPixel, int outputDepth, uint8_t* pixels);
  virtual void setFont(int size, bool bold, const WCHAR* face);
  // Fills the rectangles drawn last with value and forgets them.
  virtual void clear(uint32_t value);
  virtual void drawLine(POINT from, POINT to, COLORREF colour);
  // x and y count from 1; 0x00RRGGBB, 0 outside.
  virtual COLORREF getPixel(int x, int y) const;
  virtual void setPixel(int x, int y, COLORREF colour, bool opaque);
  virtual int drawText(const WCHAR* text, int length, RECT* rect, UINT format, HFONT font, COLORREF colour);
  virtual bool drawLines(RECT rect, CMarkupLines& lines, int spacingPercent, int lineStep, COLORREF colour,
                         COLORREF outlineColour, int outlineType, int align);
  int measureLines(const CMarkupLines& lines, int spacingPercent);
  // The drawn rectangles' pixels as YUV pairs for the blend.
  void toYuva();

  const std::vector<RECT>& dirty() const { return m_dirty; }
  int rasterMode() const { return m_rasterMode; }
  const CTextStyle& textStyle() const { return m_style; }

  // Adds a rectangle so that it shares no row with those listed.
  static void trimInto(std::vector<RECT>& list, RECT added);

 private:
  int characterExtra(int spacingPercent) const;
  // One line into its rectangle; `painted` gets the area it covered.
  void paintLine(HDC dc, CMarkupLine& line, const RECT& lineRect, COLORREF colour, COLORREF outlineColour,
                 int outlineType, int align, RECT* painted);
  uint8_t* pixelAt(int column, int dibRow) const { return m_pixels + size_t(dibRow) * size_t(m_rowBytes) + size_t(column) * size_t(m_bytesPerPixel); }

  HBITMAP m_dib = nullptr;  // the overlay's, not owned
  UniqueGdiObject<HFONT> m_font;
  int m_rasterMode = 0;
  int m_mode;
  BITMAP m_bitmap{};
  CTextStyle m_style;
  int m_spacingPercent = 0;
  int m_outputDepth = 32;
  uint8_t* m_pixels = nullptr;
  int m_bytesPerPixel = 4;
  int m_bitsPerPixel = 32;
  int m_rowBytes = 0;
  int m_width = 0;
  int m_height = 0;
  std::vector<RECT> m_dirty;
};
