// The filter's control interface: picture settings, snapshots, the overlay's
// text and styles, and what the player reads back.
#include <algorithm>

#include "ColorSpace.h"
#include "DecoderEvents.h"
#include "OverlaySurface.h"
#include "TffDecoderVideo.h"
#include "TfilterChain.h"
#include "TglobalSettingsVideo.h"
#include "Tmixer.h"
#include "TvideoPreset.h"

namespace {

// Ids of the picture settings shared by GetParam and PutParam. Only the two flips, the zoom and
// kForeignDecoder can be read back; kForeignDecoder cannot be written, and PutParam answers
// E_UNEXPECTED for it.
enum ParamId : UINT {
  kInputFlip = 1,
  kZoom = 2,
  kCropMargins = 3,
  kForeignDecoder = 4,
  kBrightness = 5,
  kContrast = 6,
  kSaturation = 7,
  kPresetCounter = 8,
  kOutputFlip = 9,
};

constexpr int kVersion[4] = {2, 1, 8, 2};

}  // namespace

// Goes through CalcOutputSize, so asking for the size also recomputes the current preset's
// margins.
STDMETHODIMP TffDecoderVideo::GetOutputSize(int* width, int* height) {
  return CalcOutputSize(UINT(m_inputWidth), m_inputHeight, width, height);
}

STDMETHODIMP_(int) TffDecoderVideo::GetFrameRate() {
  // Frames per thousand seconds, so 12.5 frames a second gives 12500; a rate still at 0 is
  // reported as 25 frames a second.
  return m_frameRate == 0 ? 25000 : int(m_frameRate * 1000);
}

STDMETHODIMP_(int) TffDecoderVideo::GetInputFlip() {
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  return m_current ? m_current->inputFlip : 0;
}

// The filter keeps ownership of the chain. The pointer is null until a chain exists and dangles
// once SetFilterChain replaces that chain.
STDMETHODIMP TffDecoderVideo::GetFilterChain(TfilterChain** chain) {
  if (!chain) return E_POINTER;
  *chain = m_chain.get();
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::GetCurrentTime(int time[2]) {
  if (!time) return E_POINTER;
  const uint64_t now = uint64_t(m_currentTime.load());
  time[0] = int(uint32_t(now));
  time[1] = int(uint32_t(now >> 32));
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::CalcOutputSize(UINT width, int height, int* outWidth, int* outHeight) {
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  if (!m_current) return E_UNEXPECTED;
  if (!outWidth || !outHeight) return E_POINTER;
  if (!m_chain) m_chain = std::make_unique<TfilterChain>(this);
  TvideoPreset& p = *m_current;
  // Start again from the saved margins each time: the growth below is added to them, and repeated
  // calls would otherwise widen the picture further.
  p.expand = p.savedExpand;
  TexpandSettings& e = p.expand;
  const int w = int(width);
  int h = height;
  *outWidth = w + e.expandLeft + e.expandRight - e.cropLeft - e.cropRight;
  // The zoom adds its percentage to the height: 10 turns 1080 rows into 1188, and 0 leaves them
  // alone.
  h += h * p.subtitles.zoomPercent / 100;
  const int ax = m_globalSettings->targetAspectX, ay = m_globalSettings->targetAspectY;
  // The height that gives the cropped width the target aspect. Without a target aspect it equals
  // h, so the growth below is 0 and only the preset's own margins count.
  const int g = ax ? (w - e.cropLeft - e.cropRight) * ay / ax : h;
  if (!ax || g >= h) {
    // Half the missing rows go to each side, rounded down to an even number. With no zoom or
    // margins, 1920x800 at 16:9 gives g = 1080 and grow = 140, so h becomes 1080; from 1038 rows,
    // 21 is cut to 20 and h becomes 1078.
    const int grow = ((g - h) / 2) & ~1;
    e.expandTop += grow;
    e.expandBottom += grow;
    h += e.expandTop + e.expandBottom - e.cropTop - e.cropBottom;
  }
  *outHeight = h & ~1;
  if (e.expandLeft || e.expandRight || e.expandTop || e.expandBottom) p.expansionNeeded = true;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::RequestGrab() {
  // Only raises the flag, without the stream lock; transformSample grabs with the next picture it
  // shows and clears the flag after the chain has run.
  m_grabRequest = true;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::Lock(int index) {
  if (index < 0 || index >= QUARN_LOCK_COUNT) return E_INVALIDARG;
  CCritSec* lock;
  {
    // This mutex covers only finding or creating the slot. Waiting for the lock itself while
    // holding it would block Unlock, which needs the same mutex, and the owner could never let go.
    std::lock_guard<std::mutex> guard(m_locksCreation);
    if (!m_locks[size_t(index)]) m_locks[size_t(index)] = std::make_unique<CCritSec>();
    lock = m_locks[size_t(index)].get();
  }
  lock->Lock();
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::Unlock(int index) {
  if (index < 0 || index >= QUARN_LOCK_COUNT) return E_INVALIDARG;
  CCritSec* lock;
  {
    std::lock_guard<std::mutex> guard(m_locksCreation);
    lock = m_locks[size_t(index)].get();
  }
  // The slot is still empty when no Lock call has ever used this index.
  if (!lock) return E_UNEXPECTED;
  lock->Unlock();
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetFilterChain(TfilterChain* chain) {
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  // The filter takes ownership of the chain. Resetting to the pointer already held would delete
  // the chain and keep its address, hence the test. After a null, CalcOutputSize or
  // transformSample creates a new one.
  if (chain != m_chain.get()) m_chain.reset(chain);
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::GetSampleTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop, int pair[2]) {
  if (!start && !stop) return E_POINTER;
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  if (start) *start = m_sampleStart;
  if (stop) *stop = m_sampleStop;
  if (pair) pair[0] = pair[1] = 0;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetSampleTimes(int startLow, int startHigh, int stopLow, int stopHigh) {
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  // Each half goes through uint32_t first, or a negative low half would spread its sign over the
  // high one: low -1 with high 0 must give 4294967295, not -1.
  m_sampleStart = REFERENCE_TIME((uint64_t(uint32_t(startHigh)) << 32) | uint32_t(startLow));
  m_sampleStop = REFERENCE_TIME((uint64_t(uint32_t(stopHigh)) << 32) | uint32_t(stopLow));
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::GetParam(UINT id, int* value, UINT* size) {
  const bool known = id == kInputFlip || id == kZoom || id == kForeignDecoder || id == kOutputFlip;
  // A null value pointer asks for the size only, and needs neither the lock nor a preset.
  if (!value) {
    if (!known || !size) return E_INVALIDARG;
    *size = sizeof(int);
    return S_OK;
  }
  if (!known) return E_INVALIDARG;
  if (!size || *size < sizeof(int)) return S_FALSE;
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  // Answered before the preset check, since this flag belongs to the filter and is readable
  // without a preset.
  if (id == kForeignDecoder) {
    *value = m_foreignDecoder ? 1 : 0;
    return S_OK;
  }
  if (!m_current) return E_UNEXPECTED;
  *value = id == kInputFlip ? (m_current->inputFlip != 0)
           : id == kZoom    ? m_current->subtitles.zoomPercent
                            : (m_current->outputFlip != 0);
  return S_OK;
}

void TffDecoderVideo::recomputeAdjust() {
  const TpictPropSettings& p = m_current->pictProp;
  // Contrast is held as a factor and passed on in 64ths: PutParam turns 80 into 1.25, which
  // becomes 80 again here.
  const int16_t contrast = int16_t(int(p.contrast * 64));
  // Brightness is held around 0 and the luma offset around 16: a PutParam value of 138 is stored
  // as 10 and gives 26.
  const int16_t offset = int16_t(int(p.brightness) + 16);
  // The saturation and chroma gains are carried over from the present coefficients, so changing
  // brightness or contrast does not undo the saturation.
  m_adjust = PictureAdjustCoeffs::make(contrast, offset, m_adjust.saturationGain[0], m_adjust.chromaGain[0]);
}

void TffDecoderVideo::refreshMixer() {
  // Before the first picture there is no mixer to reconfigure; transformSample creates it.
  if (m_mixer) m_mixer->requestConfigure();
}

STDMETHODIMP TffDecoderVideo::PutParam(UINT id, const int* value, UINT size) {
  if (!value) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  if (!m_current) return S_FALSE;
  const bool needsSize = id == kInputFlip || id == kZoom || id == kPresetCounter || id == kOutputFlip;
  if (needsSize && size < sizeof(int)) return S_FALSE;
  TvideoPreset& p = *m_current;
  switch (id) {
    case kInputFlip:
      p.inputFlip = *value != 0;
      refreshMixer();
      return S_OK;
    case kZoom:
      p.subtitles.zoomPercent = *value;
      refreshMixer();
      // The zoom enters the height worked out by CalcOutputSize, so the chain is reset along with
      // the mixer.
      resetFilterChain();
      return S_OK;
    case kCropMargins:
      resetCropMargins(0, 0, 0, 0);
      refreshMixer();
      return S_OK;
    // Brightness, contrast and saturation return S_FALSE after the value has been stored and
    // applied, unlike the S_FALSE above, which means nothing was changed.
    case kBrightness:
      p.pictProp.brightness = *value - 128;
      recomputeAdjust();
      p.pictProp.changed = 1;
      return S_FALSE;
    case kContrast:
      p.pictProp.contrast = *value / 64.0;
      recomputeAdjust();
      p.pictProp.changed = 1;
      return S_FALSE;
    case kSaturation:
      p.pictProp.saturation = *value;
      // The mirror of recomputeAdjust: contrast and offset are carried over and only the chroma
      // side is new.
      m_adjust = PictureAdjustCoeffs::make(m_adjust.contrastGain[0], m_adjust.lumaOffset[0], int16_t(*value), 64);
      p.pictProp.changed = 1;
      return S_FALSE;
    case kPresetCounter:
      // The value is added to the counter rather than replacing it.
      p.counter += *value;
      return S_OK;
    case kOutputFlip:
      p.outputFlip = *value != 0;
      refreshMixer();
      return S_OK;
    default:
      return E_UNEXPECTED;
  }
}

STDMETHODIMP TffDecoderVideo::Snapshot(const WCHAR* folder, const WCHAR* prefix, int mode, int format, int number,
                                       int count, BOOL grabNow, int usePrevious) {
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  TglobalSettingsVideo* g = m_globalSettings;
  if (!g) return S_FALSE;
  // Without a chain a grab at once becomes an ordinary request that waits for the next picture.
  const bool atOnce = grabNow && m_chain;
  // CalcOutputSize can create the chain before any sample arrives, but the frame preset exists
  // only from the first transform on.
  if (atOnce && !m_framePreset) return E_UNEXPECTED;
  // A request waiting for the next picture keeps its folder and number in the
  // settings below: a second one would take its place and its file be lost.
  // A grab at once serves the waiting one first, from the picture on show.
  if (m_grabRequest) {
    if (!atOnce) return S_FALSE;
    grabAtOnce();
  }
  // Stays set for transformSample unless grabAtOnce below clears it.
  m_grabRequest = true;
  g->grabEveryPicture = 0;
  g->snapshotMode = mode;
  g->snapshotFormat = format;
  // A null folder or prefix keeps the one set earlier.
  if (folder) g->snapshotFolder = folder;
  if (prefix) g->snapshotPrefix = prefix;
  g->snapshotNumber = number;
  // Number 5 with count 3 gives a range start of 5 and a range end of 8.
  g->rangeStart = number;
  g->rangeEnd = number + count;
  g->usePreviousPicture = usePrevious;
  if (atOnce) grabAtOnce();
  return S_OK;
}

void TffDecoderVideo::grabAtOnce() {
  m_grabRequest = false;
  // Raised for this one run only. The previous picture is the one deliverPicture kept after
  // mixing, the current one is as decoded.
  m_framePreset->grabNow = 1;
  m_chain->run(m_globalSettings->usePreviousPicture ? m_previousPicture : m_currentPicture, m_framePreset.get(),
               m_globalSettings);
  m_framePreset->grabNow = 0;
}

STDMETHODIMP TffDecoderVideo::SetMarginMode(int mode) {
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  m_globalSettings->marginMode = mode;
  // The raw formats are set to RAW_ALL whatever the mode.
  m_globalSettings->rawFormats = RAW_ALL;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetCaptionOverlay(int flag) {
  m_captionOverlayFlag = flag;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetOverlayMixer(int flag) {
  m_overlayMixer = flag != 0;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetWindowSize(int, int) { return S_OK; }

STDMETHODIMP TffDecoderVideo::GetVersion(int* a, int* b, int* c, int* d) {
  // One null pointer is enough for none of the four numbers to be written.
  if (!a || !b || !c || !d) return S_FALSE;
  *a = kVersion[0], *b = kVersion[1], *c = kVersion[2], *d = kVersion[3];
  return S_OK;
}

HRESULT TffDecoderVideo::recreateOverlay(DWORD request) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_streamLock);
    // CalcOutputSize fails without a current preset, so one has to be chosen first.
    chooseCurrentPresetOnce();
    int width = 0, height = 0;
    if (CalcOutputSize(UINT(m_inputWidth), m_inputHeight, &width, &height) != S_OK) return E_UNEXPECTED;
    const uint32_t format = uint32_t(m_outputCsp) & CSP_MASK;
    const int depth = format == CSP_420P || (format & CSP_PACKED_YUV) ? 16 : 32;
    // An existing surface is initialised again in place, so pointers handed out by overlay() stay
    // valid.
    if (!m_overlay) m_overlay = std::make_unique<OverlaySurface>();
    if (!m_overlay->init(width, height, depth, 32, m_captionAliasing, m_osdAliasing)) return E_FAIL;
  }
  // Called after the stream lock is released: CallWorker waits until the worker has finished its
  // previous drawing and replies, and the delivery thread would stall for that time.
  CallWorker(request);
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::CreateOverlay() {
  {
    std::lock_guard<std::recursive_mutex> guard(m_streamLock);
    // Refuses when there is no preset yet, whereas SetCaptionStyle goes straight to
    // recreateOverlay, which tries to choose one.
    if (!m_current) return E_UNEXPECTED;
  }
  return recreateOverlay(OVERLAY_RENDER_OSD);
}

STDMETHODIMP TffDecoderVideo::SetOsdText(const WCHAR* text, BOOL repaintLast) {
  if (!m_overlay) return E_UNEXPECTED;
  m_overlay->setOsdText(text);
  CallWorker(OVERLAY_RENDER_OSD);
  // Nothing is repainted here: Receive takes the flag when the next sample arrives, so several
  // calls before that lead to one repaint.
  if (repaintLast) m_repaintLast = true;
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetOsdStyle(const OsdStyle* style) {
  if (!style) return E_POINTER;
  if (style->aliasing != m_osdAliasing) {
    // Stored first because recreateOverlay passes this member to the surface's init.
    m_osdAliasing = style->aliasing;
    // Only a failed init ends the call. E_UNEXPECTED goes on, so an overlay that already exists
    // still gets the style.
    if (CreateOverlay() == E_FAIL) return E_FAIL;
  }
  if (!m_overlay) return E_UNEXPECTED;
  m_overlay->setOsdStyle(style);
  CallWorker(OVERLAY_RENDER_OSD);
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetCaptionStyle(const OsdStyle* style) {
  if (!style) return E_POINTER;
  if (style->aliasing != m_captionAliasing) {
    m_captionAliasing = style->aliasing;
    recreateOverlay(OVERLAY_RENDER_CAPTION);
  }
  if (!m_overlay) return E_UNEXPECTED;
  m_overlay->setCaptionStyle(style);
  CallWorker(OVERLAY_RENDER_CAPTION);
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetCaptionData(const BYTE* dataUnits, int length) {
  if (!m_overlay) return E_UNEXPECTED;
  int waitMs = 0;
  {
    // The overlay worker draws the lines with the parser's glyphs: no new
    // parse while it does.
    CAutoLock guard(&m_overlay->lock());
    if (!dataUnits || length <= 0 || !m_captionParser.ParseDataUnits(dataUnits, length)) return S_FALSE;
    const WCHAR* markup = m_captionParser.GetText(&waitMs);
    // Data without a statement body keeps the caption; an empty one clears it.
    if (!markup || !m_captionParser.HasStatementBody()) return S_FALSE;
    m_overlay->setCaptionText(markup, &m_captionParser);
  }
  // Sent once the overlay lock is released: a worker still drawing the last caption needs that
  // lock before it can take this request, and the two would wait for each other.
  CallWorker(OVERLAY_RENDER_CAPTION);
  // The event goes out only for a wait other than 0, with the milliseconds as its second
  // parameter.
  if (waitMs) NotifyEvent(EC_CAPTION_WAIT, 0, waitMs);
  return S_OK;
}

STDMETHODIMP TffDecoderVideo::SetCaptionText(const WCHAR* markup) {
  if (!m_overlay) return E_UNEXPECTED;
  m_overlay->setCaptionText(markup);
  CallWorker(OVERLAY_RENDER_CAPTION);
  return S_OK;
}

// Takes the path of any caption text, so it too returns E_UNEXPECTED when there is no overlay.
STDMETHODIMP TffDecoderVideo::ClearCaption() { return SetCaptionText(u""); }
