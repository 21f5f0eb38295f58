// The snapshot filter: saves the decoded picture as a BMP or JPEG file, or
// puts it on the clipboard, with the snapshot settings of the decoder.
#pragma once

#include <afx.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "TimgFilter.h"

class TglobalSettingsVideo;

// Status codes of a failed grab.
enum : uint32_t {
  GRAB_NOT_REQUESTED = 0xA0000000,
  GRAB_OUT_OF_MEMORY = 0xA0000008,
  GRAB_UNKNOWN_MODE = 0xA0000010,
  GRAB_UNKNOWN_FORMAT = 0xA0000011,
  GRAB_EXPORTER_NOT_READY = 0xA0000012,
  GRAB_CLIPBOARD_FAILED = 0xA0000014,
  GRAB_FILE_EXPORT_FAILED = 0xA0000015,
  GRAB_OUT_OF_RANGE = 0xA0000016,
  GRAB_FILE_NOT_CREATED = 0xB0000000,  // OR the system error
};

class TimgFilterGrab : public TimgFilter {
 public:
  class TimgExport {
   public:
    virtual ~TimgExport() = default;
    virtual void setSize(int width, int height);
    virtual uint32_t wantedCsp() const = 0;
    // 1 when written, else a status code. `picture` is top-down in wantedCsp().
    virtual uint32_t writeFile(const CString& path, const Tpicture& picture, std::vector<uint8_t>& buffer,
                               int quality) = 0;
    virtual void reset() { m_initialised = false; }
    virtual bool toClipboard(const Tpicture& picture, std::vector<uint8_t>& buffer) = 0;
    bool ready() const { return m_ready; }

   protected:
    bool m_ready = true;
    bool m_initialised = false;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
  };
  class TimgExportBMP;
  class TimgExportJPG;

  TimgFilterGrab(TffDecoderVideo* filter, TfilterChain* chain);
  ~TimgFilterGrab() override;

  // True when saved; else status() says why.
  bool grab(const Tpicture& picture, const TvideoPreset* preset, TglobalSettingsVideo* settings);
  void reset() override;
  void freeBuffers() override;
  const CString& lastPath() const { return m_lastPath; }

 private:
  bool fail(uint32_t status);

  HWND m_notifyWindow = nullptr;
  CString m_lastPath;
  std::unique_ptr<TimgExport> m_exporters[2];
  std::vector<uint8_t> m_exportBuffer;
};

// The snapshot file name "<prefix>_<number with digits>.<extension>" in the
// folder; empty when the prefix could name a place outside the folder.
CString snapshotPath(const CString& folder, const CString& prefix, int digits, int number, const WCHAR* extension);
