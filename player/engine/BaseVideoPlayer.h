// The playback engine: one filter graph with the filters a build adds, their
// control interfaces, and the operations the main window drives playback
// with. CDMBPlayer builds the live graph, CFilePlayer the file graph.
// Everything runs on the user-interface thread; the graph reports back only
// through WM_GRAPH_NOTIFY.
#pragma once

#include <afx.h>
#include <afxtempl.h>
#include <dshow.h>

#include "FilterItem.h"
#include "OsdStyle.h"
#include "IQuarn.h"
#include "com/comptr.h"

// Play states of m_state.
enum PlayerState {
  kPlayerNoGraph = 0,
  kPlayerStopped = 1,
  kPlayerPaused = 2,
  kPlayerRunning = 3,
  kPlayerBuilding = 4,
  kPlayerBuilt = 5,
};

// Source kinds of m_sourceKind.
enum PlayerSourceKind { kSourceLive = 1, kSourceFile = 2 };

// Video window styles: with the Overlay Mixer the window clips its siblings
// and children; with the Video Renderer it is a plain child.
constexpr long kMixerWindowStyle = 0x46000000;
constexpr long kRendererWindowStyle = 0x40000000;

class CBaseVideoPlayer {
 public:
  CBaseVideoPlayer();
  virtual ~CBaseVideoPlayer();
  CBaseVideoPlayer(const CBaseVideoPlayer&) = delete;
  CBaseVideoPlayer& operator=(const CBaseVideoPlayer&) = delete;

  // Operations the two graphs differ in.
  virtual bool CreateGraph() = 0;
  virtual HRESULT BuildGraph(HWND window, int reserved1, int reserved2, COLORREF colorKey, int reserved3,
                             int captionOverlay, int width, int height, int useOverlayMixer, int reserved4) = 0;
  // How much of the source is buffered, on the seek bar's 0..200 scale.
  virtual int GetBufferLevel() = 0;
  virtual void GetLength(LONGLONG* length) = 0;
  virtual int Stop(int releaseSource);
  virtual LONGLONG GetDuration();
  virtual LONGLONG GetCurrentPosition();
  virtual bool SetRate(double rate);
  virtual void SetPosition(LONGLONG current, LONGLONG stop);
  virtual void SeekRelative(int seconds);

  void SetSourceName(const WCHAR* name);

  // State control; 1 for success, 0 for failure or a missing interface.
  int Run();
  int Pause();
  void WaitForState(int filterState);
  void SetTopMost(int on);
  bool StepFrame();
  int AbortOpen();

  void InitSeeking();

  void SetVolume(int volume);
  int GetVolume();

  // The audio decoder's controls: 0 without the decoder, else 1.
  int FadeAudio(int fadeIn);
  int SetAudioGain(int level);
  // 0 both channels, 1 main, 2 sub.
  int SetDualMonoMode(int mode);
  int GetDualMonoMode(int* mode);

  // The video decoder's controls: 0 without the decoder.
  // Start of the last sample that reached the decoder (100 ns), for captions.
  int GetVideoTime(LONGLONG* time);
  int SaveSnapshot(int mode, int format, const WCHAR* folder, const WCHAR* prefix, int number, int count,
                   int usePrevious);
  int CreateDecoderOverlay();
  int SetCaptionStyle(const OsdStyle& style);
  int SetOSDStyle(const OsdStyle& style);
  void ClearDecoderCaption();
  // input: the picture upside down before processing, else after it.
  int SetFlip(int value, int input);
  int PutDecoderParam(int id, int value);
  // The value given, 0 without the decoder.
  int SetBrightness(int value);
  int SetContrast(int value);
  int SetSaturation(int value);
  // Text drawn into the picture; a paused picture is stepped once to show it.
  void SetImageOSD(const WCHAR* text);
  bool SetDecoderCaptionMode(int overlay, int width, int height);
  int IsVideoDecoderConnected();

  HRESULT GetColorKey(COLORREF* key);
  bool IsOverlayMixerUsed() const { return static_cast<bool>(m_overlayMixerFilter); }

  // The graph's events go to window as WM_GRAPH_NOTIFY with lParam = m_mediaEvents.
  HRESULT InitControl(HWND window);
  int DetachEventWindow();

  // Filters of the build. The decoders are the player's own filters; a
  // player for tests may put others in their place.
  virtual int CreateVideoDecoder(ComPtr<IBaseFilter>& filter, int captionOverlay, int width, int height);
  virtual int CreateAudioDecoder();
  HRESULT AddOverlayMixer(ComPtr<IBaseFilter>& mixer, int unused1, int unused2);
  HRESULT AddVideoRenderer();
  HRESULT CreateSplitter(int live, int channelIndex, int bitRate);
  int SelectAudioRenderer(const WCHAR* name, int index, int replace, const WCHAR* currentName);

  // Lookups in the graph.
  bool FindFilter(const WCHAR* name, ComPtr<IBaseFilter>& filter);
  bool FindVideoDecoder(ComPtr<IBaseFilter>& filter);
  HRESULT FindVideoRenderer(ComPtr<IBaseFilter>& filter);
  HRESULT FindVideoRenderer2(ComPtr<IBaseFilter>& filter);
  bool FindAudioRenderer(ComPtr<IBaseFilter>& filter);
  bool FindFilterByClsid(REFCLSID clsid, ComPtr<IBaseFilter>& filter);
  static int CountPins(IBaseFilter* filter);
  static bool FindPin(IBaseFilter* filter, int direction, ComPtr<IPin>& pin);
  static bool IsFilterConnected(IBaseFilter* filter);

  // Connections: 0 when a connection was made, 1 (S_FALSE) when a filter is
  // missing, else a failure.
  static HRESULT ConnectFilters(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to, int attempts);
  HRESULT RenderOutputPins(IBaseFilter* filter);
  int InsertFilterBefore(IBaseFilter* downstream, IBaseFilter* filter, int direction);

  // Teardown and the filter list of the properties menu.
  void RemoveAllFilters();
  int GetFilterList(CArray<filter_item>& list, int removeUnconnected);
  GUID GetUnconnectedSubtype();
  // A path with a scheme of three or more letters: true, with its last part.
  static bool ParseURL(const CString& path, CString& lastPart);

  // The renderer's video window.
  void SetupVideoWindow(long style);
  void SetVideoWindowChild();
  void ShowVideoWindow(int show);
  HRESULT SetVideoWindowPosition(const RECT& rect, int fullLayout, int left, int top, int keepClipping);
  HRESULT GetVideoWindowPosition(int* left, int* top, int* width, int* height);
  HRESULT GetVideoSize(int* width, int* height, int* aspectX, int* aspectY);
  HRESULT SetOverlayColorKey(COLORREF key, IBaseFilter* mixer);
  void ShowFilterProperties(HWND parent, IBaseFilter* filter);
  void ShowVideoDecoderProperties(HWND parent);
  void ShowAudioDecoderProperties(HWND parent);
  void CollectMediaInfo(IBaseFilter* filter);
  void ReadMediaTypeInfo(const AM_MEDIA_TYPE& type);

  CString m_videoDecoderName;
  CString m_audioDecoderName;
  BYTE m_usesVideoRenderer = 0;
  HWND m_window = nullptr;
  HWND m_videoOwner = nullptr;
  int m_topMost = 0;
  ComPtr<IBaseFilter> m_sourceFilter;
  ComPtr<IBaseFilter> m_splitterFilter;
  ComPtr<IBaseFilter> m_audioDecoderFilter;
  ComPtr<IBaseFilter> m_videoDecoderFilter;
  ComPtr<IBaseFilter> m_audioRendererFilter;
  ComPtr<IGraphBuilder> m_graph;
  LONGLONG m_duration = 0;
  int m_volume = 0;
  int m_captionOverlayWidth = 0;
  int m_captionOverlayHeight = 0;
  int m_hasVideo = 0;
  int m_state = kPlayerNoGraph;
  int m_sourceKind = 0;
  CString m_sourceName;
  ComPtr<IMediaControl> m_mediaControl;
  ComPtr<IMediaSeeking> m_mediaSeeking;
  ComPtr<IBasicAudio> m_basicAudio;
  ComPtr<IMediaEventEx> m_mediaEvents;
  ComPtr<IBaseFilter> m_overlayMixerFilter;
  ComPtr<IQuarn> m_decoderControl;
  ComPtr<IBaseFilter> m_videoRendererFilter;
  COLORREF m_colorKey = 5;
  HWND m_notifyWindow = nullptr;
  // Reported when a build fails and nothing better is known.
  GUID m_missingSubtype = GUID_NULL;

 protected:
  // Both graphs start from the filter graph manager.
  bool CreateFilterGraph();
  // Source to splitter to decoders to renderers, three attempts per pair:
  // the first failure, else the last connection's result.
  HRESULT ConnectDecodingChain();
  // Both graphs' teardown after their own first steps: the renderer's window
  // hidden, every filter out, the graph released.
  void TearDownGraph();
  // Build step shared by both graphs: after a failed connection other than
  // the two accepted codes, the build's filters leave the graph again.
  void TakeOutBuiltFilters();
  // Build step shared by both graphs: the picture goes through the Overlay
  // Mixer when it connected, else through the Video Renderer (or nowhere).
  void ChoosePicturePath(COLORREF colorKey);
  // The decoder learns whether the Overlay Mixer takes its pictures.
  void TellDecoderOfMixer(int mixer);
  // m_decoderControl from the decoder in the graph, found by name.
  void TakeDecoderControl();
  // Removes filter from the graph and releases the field holding it.
  void RemoveAndRelease(ComPtr<IBaseFilter>& filter);
  // The standard out-of-memory report of a build.
  void ReportOutOfMemory();
  void MakeWindowTopMost(bool topMost);
};
