// Base of the decoder's picture filters: the picture's planes in a colour
// space the filter wants, converted into a buffer of its own when needed.
#pragma once

#include <cstdint>
#include <memory>

#include "AlignedBuffer.h"
#include "TcolorConverter.h"
#include "Tpicture.h"

class TffDecoderVideo;
class TfilterChain;
class TvideoPreset;
struct TexpandSettings;

class TimgFilter {
 public:
  // The filter owns its picture filters; they keep a plain pointer back.
  TimgFilter(TffDecoderVideo* filter, TfilterChain* chain);
  virtual ~TimgFilter();
  TimgFilter(const TimgFilter&) = delete;
  TimgFilter& operator=(const TimgFilter&) = delete;

  virtual void reset() {}
  virtual void freeBuffers();
  virtual void configure(const Trect& full, const Trect& visible, const TvideoPreset* preset) {}
  virtual bool process(Tpicture& picture, const TvideoPreset* preset) { return false; }

  unsigned status() const { return m_status; }

 protected:
  // The picture's full or visible rectangle; a new rectangle resets the
  // filter and frees its buffers.
  const Trect& checkRect(const Tpicture& picture, bool full);
  // `out` shows the picture top-down in a colour space of `wanted`
  // (converted into the read buffer when the picture has none of them).
  // False when no colour space fits or memory runs out.
  bool readPlanes(uint32_t wanted, const Tpicture& picture, Tpicture& out);
  TcolorConverter& converterFor(const Tpicture& picture);

  TffDecoderVideo* m_filter;
  TfilterChain* m_chain;
  Trect m_lastRect;
  AlignedBuffer m_readBuffer;
  AlignedBuffer m_writeBuffer;
  std::unique_ptr<TcolorConverter> m_converter;
  uint32_t m_lastCsp = 0;
  unsigned m_status = 0;
};
