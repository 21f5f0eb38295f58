// The decoder's two overlay text layers (on-screen messages and captions)
// over one 32-bit DIB of the output picture's size. The user-interface
// thread sets texts and styles, the overlay worker renders, the delivery
// thread blends; all of it under the one overlay lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "MarkupLines.h"
#include "OsdStyle.h"
#include "Surface.h"
#include "dshow/wxutil.h"
#include "gdi/unique_gdi_object.h"

class Tmixer;
class Tpicture;

class OverlaySurface {
 public:
  OverlaySurface();
  virtual ~OverlaySurface();
  OverlaySurface(const OverlaySurface&) = delete;
  OverlaySurface& operator=(const OverlaySurface&) = delete;

  // New layers for the picture size and depths; false without a DIB.
  virtual bool init(int width, int height, int outputDepth, int dibDepth, int captionAliasing, int osdAliasing);
  virtual void setOsdText(const WCHAR* text);
  // Lays the caption markup out; its images are the glyphs of glyphSource
  // (none without one), which must stay unparsed while the lines are drawn.
  virtual void setCaptionText(const WCHAR* markup, const CCaptionParser* glyphSource = nullptr);
  virtual void renderCaption();
  virtual void setCaptionStyle(const OsdStyle* style);
  virtual void setOsdStyle(const OsdStyle* style);
  void renderOsd();

  // Blends the rendered layers into the picture (OSD first) while no one
  // can replace them.
  void blendLayers(Tmixer& mixer, Tpicture& picture);

  bool osdRendered() const { return m_osdRendered; }
  bool captionRendered() const { return m_captionRendered; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  // The layer pixels (bottom-up words); read under lock().
  const uint8_t* pixels() const { return m_pixels; }
  CCritSec& lock() { return m_lock; }
  const Surface* osdLayer() const { return m_osd.get(); }
  const Surface* captionLayer() const { return m_caption.get(); }

 private:
  void renderLayer(Surface* layer, const OsdStyle& style, const CMarkupLines& lines, bool bottom);

  UniqueGdiObject<HBITMAP> m_dib;
  uint8_t* m_pixels = nullptr;
  CCritSec m_lock;
  CMarkupLines m_osdLines;
  std::unique_ptr<Surface> m_osd;
  OsdStyle m_osdStyle;
  std::atomic<bool> m_osdRendered{false};
  int m_width = 0;
  int m_height = 0;
  std::atomic<bool> m_captionRendered{false};
  std::unique_ptr<Surface> m_caption;
  OsdStyle m_captionStyle;
  CMarkupLines m_captionLines;
};
