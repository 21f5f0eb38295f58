// The player's H.264 video decoder filter: decodes each sample through a
// video source, lets the filter chain take requested snapshots, blends the
// overlay's text layers into the picture and converts it into the output
// sample's colour space. Driven by the player through IQuarn.
#pragma once

#include <streams.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "CaptionParser.h"
#include "IQuarn.h"
#include "OsdStyle.h"
#include "PictureAdjustCoeffs.h"
#include "TffDecoderBase.h"
#include "Tpicture.h"

class OverlaySurface;
class TcolorConverter;
class TfilterChain;
class TglobalSettingsVideo;
class Tmixer;
class TpresetsVideo;
class TvideoPreset;
class TvideoSource;

// {BD9B612D-F4F8-412C-ABCB-F8A1352B18C0}
DEFINE_GUID(CLSID_TffDecoderVideo, 0xBD9B612D, 0xF4F8, 0x412C, 0xAB, 0xCB, 0xF8, 0xA1, 0x35, 0x2B, 0x18, 0xC0);

// Worker requests of the overlay thread.
enum OverlayRequest : DWORD { OVERLAY_END = 0, OVERLAY_RENDER_CAPTION = 1, OVERLAY_RENDER_OSD = 2 };

class TffDecoderVideo : public CVideoTransformFilter,
                        public TffDecoderBase,
                        public IQuarn,
                        public CPersistStream,
                        public CAMThread {
 public:
  // The player passes "TQuarnDecoder" and mode flags 0x101.
  TffDecoderVideo(LPCTSTR objectName, const WCHAR* description, LPUNKNOWN outer, HRESULT* phr, int modeFlags);
  ~TffDecoderVideo() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // The transform filter.
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;
  const AMOVIESETUP_FILTER* GetSetupData() override { return nullptr; }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
  HRESULT CheckConnect(PIN_DIRECTION direction, IPin* pin) override;
  HRESULT BreakConnect(PIN_DIRECTION) override { return S_OK; }
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  virtual void checkOtherDecoders();

  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP Run(REFERENCE_TIME start) override { return CVideoTransformFilter::Run(start); }
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

  // IQuarn
  STDMETHODIMP GetOutputSize(int* width, int* height) override;
  STDMETHODIMP_(int) GetFrameRate() override;
  STDMETHODIMP_(int) GetInputFlip() override;
  STDMETHODIMP GetFilterChain(TfilterChain** chain) override;
  STDMETHODIMP GetCurrentTime(int time[2]) override;
  STDMETHODIMP CalcOutputSize(UINT width, int height, int* outWidth, int* outHeight) override;
  STDMETHODIMP RequestGrab() override;
  STDMETHODIMP Lock(int index) override;
  STDMETHODIMP Unlock(int index) override;
  STDMETHODIMP SetFilterChain(TfilterChain* chain) override;
  STDMETHODIMP GetSampleTimes(REFERENCE_TIME* start, REFERENCE_TIME* stop, int pair[2]) override;
  STDMETHODIMP SetSampleTimes(int startLow, int startHigh, int stopLow, int stopHigh) override;
  STDMETHODIMP GetParam(UINT id, int* value, UINT* size) override;
  STDMETHODIMP PutParam(UINT id, const int* value, UINT size) override;
  STDMETHODIMP Snapshot(const WCHAR* folder, const WCHAR* prefix, int mode, int format, int number, int count,
                        BOOL grabNow, int usePrevious) override;
  STDMETHODIMP SetMarginMode(int mode) override;
  STDMETHODIMP SetCaptionOverlay(int flag) override;
  STDMETHODIMP SetOverlayMixer(int flag) override;
  STDMETHODIMP SetWindowSize(int width, int height) override;
  STDMETHODIMP GetVersion(int* a, int* b, int* c, int* d) override;
  STDMETHODIMP CreateOverlay() override;
  STDMETHODIMP SetOsdText(const WCHAR* text, BOOL repaintLast) override;
  STDMETHODIMP SetOsdStyle(const OsdStyle* style) override;
  STDMETHODIMP SetCaptionStyle(const OsdStyle* style) override;
  STDMETHODIMP SetCaptionData(const BYTE* dataUnits, int length) override;
  STDMETHODIMP SetCaptionText(const WCHAR* markup) override;
  STDMETHODIMP ClearCaption() override;

  // The overlay worker.
  DWORD ThreadProc() override;

  // What the filter's parts read.
  const PictureAdjustCoeffs& adjustCoeffs() const { return m_adjust; }
  HRESULT notifyEvent(long code, LONG_PTR param1, LONG_PTR param2) { return NotifyEvent(code, param1, param2); }
  OverlaySurface* overlay() const { return m_overlay.get(); }
  int outputCsp() const { return m_outputCsp; }
  bool outputSizeUnsupported() const { return m_outputSizeUnsupported; }
  int inputWidth() const { return m_inputWidth; }
  int inputHeight() const { return m_inputHeight; }

 protected:
  void resetFilterChain() override;

 private:
  HRESULT setOutputType(const CMediaType* mt);
  HRESULT downstreamCheck();
  void chooseCurrentPresetOnce();
  HRESULT recreateOverlay(DWORD request);
  void recomputeAdjust();
  void refreshMixer();
  // Runs the filter chain's grab on the picture on show (the caller holds the stream lock).
  void grabAtOnce();
  // Transform's work; a repaint shows the last picture delivered instead of decoding `in`.
  HRESULT transformSample(IMediaSample* in, IMediaSample* out, bool repaint);
  // Delivers a repaint ahead of `sample`; S_OK also when there was nothing to show again.
  HRESULT deliverRepaint(IMediaSample* sample);
  // Writes the picture (with the overlay unless it was grabbed) into the output sample.
  HRESULT deliverPicture(IMediaSample* out, BYTE* buffer, size_t bufferLength, Tpicture& picture, bool grabbing);

  std::unique_ptr<TglobalSettingsVideo> m_settingsOwned;
  std::unique_ptr<TpresetsVideo> m_presetsOwned;
  TvideoPreset* m_current = nullptr;
  std::unique_ptr<TvideoPreset> m_framePreset;
  int m_codecId = 0;
  bool m_uncompressed = false;
  DWORD m_inputFourcc = 0;
  int m_inputWidth = 0;
  int m_inputHeight = 0;
  double m_frameRate = 0;
  REFERENCE_TIME m_avgFrameTime = 0;
  int m_aspectX = 0;
  int m_aspectY = 0;
  int m_interlaceFlags = 0;
  int m_outputCsp = 0;
  int m_outputStride = 0;
  int m_outputWidth = 0;
  int m_outputHeight = 0;
  bool m_outputSizeUnsupported = false;
  REFERENCE_TIME m_sampleStart = 0;
  REFERENCE_TIME m_sampleStop = 0;
  std::atomic<REFERENCE_TIME> m_currentTime{0};
  REFERENCE_TIME m_segmentStart = 0;
  int m_decodedCount = 0;
  std::unique_ptr<TvideoSource> m_source;
  std::unique_ptr<TfilterChain> m_chain;
  std::unique_ptr<TcolorConverter> m_converter;
  std::unique_ptr<Tmixer> m_mixer;
  std::unique_ptr<OverlaySurface> m_overlay;
  int m_captionAliasing = 2;
  int m_osdAliasing = 1;
  Tpicture m_currentPicture;
  Tpicture m_previousPicture;
  // The decoded picture behind the last output of the segment, and its
  // sample's times: what a repaint shows again.
  Tpicture m_deliveredPicture;
  REFERENCE_TIME m_deliveredStart = 0;
  REFERENCE_TIME m_deliveredStop = 0;
  PictureAdjustCoeffs m_adjust = PictureAdjustCoeffs::neutral();
  CCaptionParser m_captionParser;
  std::array<std::unique_ptr<CCritSec>, QUARN_LOCK_COUNT> m_locks;
  std::mutex m_locksCreation;
  // Serialises the delivery thread's picture work with the control
  // interface's changes of presets, pictures and the chain.
  std::recursive_mutex m_streamLock;
  bool m_overlayMixer = false;
  int m_captionOverlayFlag = 0;
  // Written by the user-interface thread, read by the delivery thread.
  std::atomic<bool> m_repaintLast{false};
  std::atomic<bool> m_grabRequest{false};
  bool m_noPicture = true;
  bool m_foreignDecoder = false;
  bool m_firstTransform = true;
  bool m_qualityReported = false;
};
