/*
 * Turns one decoded picture into a snapshot when the preset or the settings ask for it. grab()
 * settles the picture number and the format first, then asks the exporter of that format which
 * colour space it wants, reads the picture into such planes and passes them to the clipboard or a
 * file. Exporters are made at first use and kept, and they share one scratch buffer. A refusal
 * leaves its code in m_status.
 */
#include "TimgFilterGrab.h"

#include <new>

#include "DecoderEvents.h"
#include "IQuarn.h"
#include "TffDecoderVideo.h"
#include "TimgExportBMP.h"
#include "TimgExportJPG.h"
#include "TglobalSettingsVideo.h"
#include "TvideoPreset.h"

namespace {

// Station names come from the broadcast: a prefix must stay one plain name.
bool isPlainName(const CString& prefix) {
  // An empty prefix passes; a separator, a colon or ".." does not.
  for (int i = 0; i < prefix.GetLength(); ++i) {
    const WCHAR c = prefix[i];
    if (c == u'\\' || c == u'/' || c == u':') return false;
  }
  return prefix.Find(u"..") < 0;
}

std::unique_ptr<TimgFilterGrab::TimgExport> makeExporter(int format) {
  if (format == SNAPSHOT_BMP) return std::make_unique<TimgFilterGrab::TimgExportBMP>();
  if (format == SNAPSHOT_JPEG) return std::make_unique<TimgFilterGrab::TimgExportJPG>();
  return nullptr;
}

}  // namespace

CString snapshotPath(const CString& folder, const CString& prefix, int digits, int number, const WCHAR* extension) {
  if (!isPlainName(prefix)) return CString();
  CString name;
  // `digits` is the minimum width, filled with zeros: prefix "tv", 5 digits and number 42 give
  // "tv_00042.bmp"; a longer number is not cut.
  name.Format(u"%s_%0*i.%s", static_cast<const WCHAR*>(prefix), digits, number, extension);
  CString path = folder;
  if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\') path += u'\\';
  return path + name;
}

TimgFilterGrab::TimgFilterGrab(TffDecoderVideo* filter, TfilterChain* chain)
    : TimgFilter(filter, chain), m_notifyWindow(FindWindowW(u"Pelko_1Seg", nullptr)) {}

TimgFilterGrab::~TimgFilterGrab() = default;

void TimgFilterGrab::reset() {
  for (auto& e : m_exporters)
    if (e) e->reset();
}

void TimgFilterGrab::freeBuffers() {
  TimgFilter::freeBuffers();
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(m_exportBuffer);
}

bool TimgFilterGrab::fail(uint32_t status) {
  m_status = status;
  return false;
}

bool TimgFilterGrab::grab(const Tpicture& picture, const TvideoPreset* preset, TglobalSettingsVideo* settings) {
  m_status = 0;
  if (!settings || ((!preset || !preset->grabNow) && !settings->grabEveryPicture)) return fail(GRAB_NOT_REQUESTED);
  int number = 0;
  switch (settings->snapshotMode) {
    case SNAPSHOT_FRAME_NUMBER: number = m_filter ? m_filter->paramValue(14) : 0; break;
    case SNAPSHOT_GIVEN_NUMBER: number = settings->snapshotNumber; break;
    case SNAPSHOT_NUMBER_RANGE:
      number = m_filter ? m_filter->paramValue(14) : 0;
      // Both ends belong to the range: with 10 to 20, picture 20 is saved and 21 is refused.
      if (number < settings->rangeStart || number > settings->rangeEnd) return fail(GRAB_OUT_OF_RANGE);
      break;
    case SNAPSHOT_CLIPBOARD: number = 0; break;
    default: return fail(GRAB_UNKNOWN_MODE);
  }
  const int format = settings->snapshotFormat;
  // The format indexes m_exporters, which has two slots, so it must be checked before the lookup.
  if (format < 0 || format > 1) return fail(GRAB_UNKNOWN_FORMAT);
  std::unique_ptr<TimgExport>& exporter = m_exporters[format];
  if (!exporter) exporter = makeExporter(format);
  if (!exporter) return fail(GRAB_UNKNOWN_FORMAT);
  if (!exporter->ready()) return fail(GRAB_EXPORTER_NOT_READY);

  const Trect& rect = checkRect(picture, settings->snapshotArea == 1);
  exporter->setSize(rect.dx, rect.dy);
  Tpicture planes;
  if (!readPlanes(exporter->wantedCsp(), picture, planes)) return fail(GRAB_OUT_OF_MEMORY);

  try {
    // The clipboard path returns here, so lastPath() and the window message concern files alone.
    if (settings->snapshotMode == SNAPSHOT_CLIPBOARD)
      return exporter->toClipboard(planes, m_exportBuffer) || fail(GRAB_CLIPBOARD_FAILED);
    const CString path = snapshotPath(settings->snapshotFolder, settings->snapshotPrefix, settings->snapshotDigits,
                                      number, format == 0 ? u"bmp" : u"jpg");
    // ERROR_INVALID_NAME is 123, so a refused prefix gives 0xB000007B.
    if (path.IsEmpty()) return fail(GRAB_FILE_NOT_CREATED | ERROR_INVALID_NAME);
    const uint32_t result = exporter->writeFile(path, planes, m_exportBuffer, settings->snapshotQuality);
    if (result > 1) return fail(result);
    m_lastPath = path;
  } catch (const std::bad_alloc&) {
    return fail(GRAB_OUT_OF_MEMORY);
  }
  if (m_notifyWindow) PostMessageW(m_notifyWindow, WM_SNAPSHOT_SAVED, 0, 0);
  return true;
}
