// Turns the data of one input sample into a decoded picture for the video
// decoder filter. Created on the first sample for the input's codec.
#pragma once

#include <afx.h>
#include <streams.h>

#include <memory>

#include "Tpicture.h"

class TffDecoderBase;
class TglobalSettingsVideo;
class TvideoPreset;
class InstallPaths;

class TvideoSource {
 public:
  // A libavcodec source for codec ids 1..99, an uncompressed one for
  // 100..199, opened for the input; null when none can be opened.
  static std::unique_ptr<TvideoSource> create(TffDecoderBase* owner, const AM_MEDIA_TYPE* mt, int codecId,
                                              DWORD fourcc, int width, int height);
  virtual ~TvideoSource() = default;
  TvideoSource(const TvideoSource&) = delete;
  TvideoSource& operator=(const TvideoSource&) = delete;

  virtual CString name() const = 0;
  virtual bool open(const AM_MEDIA_TYPE* mt, int codecId, DWORD fourcc, int width, int height) = 0;
  // 0 on success (with `gotPicture`, lastPicture() is the new picture);
  // non-zero when the sample must be skipped.
  virtual int decode(TvideoPreset* preset, const uint8_t* data, int length, int* bytesUsed, bool* gotPicture,
                     IMediaSample* sample) = 0;
  virtual bool flush() { return false; }

  const Tpicture* lastPicture() const { return m_lastPicture.get(); }
  int codecId() const { return m_codecId; }
  const Trect& visibleRect() const { return m_visible; }

 protected:
  explicit TvideoSource(TffDecoderBase* owner);

  TffDecoderBase* m_owner;
  TglobalSettingsVideo* m_globalSettings = nullptr;
  const InstallPaths* m_installPaths = nullptr;
  Trect m_visible;
  int m_codecId = 0;
  std::unique_ptr<Tpicture> m_lastPicture;
};
