// "Default DirectSound Device" (CLSID_DSoundRender): plays PCM through the
// audio output, keeps a ~0.5 s ring of sound, places each sample at its
// stream time (silence in gaps, late parts dropped; sound far late on a dry
// ring re-syncs the time line and plays), is the graph's reference clock
// (held from a run until its first sound) and answers IBasicAudio.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "com/comptr.h"
#include "dshow/amfilter.h"
#include "dshow/audioclock.h"
#include "dshow/audiooutput.h"
#include "dshow/control.h"
#include "dshow/dsoundinputpin.h"
#include "dshow/formats.h"
#include "dshow/pcmqueue.h"
#include "dshow/wavcapture.h"

class CDSoundRender : public CBaseFilter, public IBasicAudio {
 public:
  CDSoundRender(LPUNKNOWN outer, HRESULT* phr);
  ~CDSoundRender() override;
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;

  // IDispatch: no type library.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // IBasicAudio: hundredths of a decibel.
  STDMETHODIMP put_Volume(long volume) override;
  STDMETHODIMP get_Volume(long* volume) override;
  STDMETHODIMP put_Balance(long balance) override;
  STDMETHODIMP get_Balance(long* balance) override;

  // The formats it plays: PCM, 8 or 16 bits, 1 or 2 channels, 8..48 kHz,
  // with block align and byte rate that agree.
  static HRESULT CheckFormat(const CMediaType* type);
  // Test hook: writes what is played from now on into a WAV file (empty path: stops).
  bool CaptureTo(const std::string& path);

 private:
  friend class CDSoundInputPin;
  HRESULT OnConnected(const CMediaType* type);
  HRESULT OnReceive(IMediaSample* sample);
  void OnEndOfStream();
  void OnBeginFlush();
  void OnEndFlush();
  void OnDisconnected();
  // The output's thread asks for sound.
  void Pull(BYTE* out, size_t bytes);
  void ApplyVolume(BYTE* out, size_t bytes);
  void RecordCapture(const BYTE* out, const std::vector<CPcmQueue::Run>& runs);
  // The graph's clock (its own without one); m_lock held.
  REFERENCE_TIME ClockNow();
  // Lets a held clock go on and plays from its time; m_lock held.
  void ReleaseClockLocked();
  void CloseOutput();

  CCritSec m_filterLock;
  CDSoundInputPin m_pin;
  CAudioClock m_clock;

  std::mutex m_lock;  // everything below
  std::condition_variable m_changed;
  ComPtr<IReferenceClock> m_graphClock;  // the graph's clock as streaming reads it
  WAVEFORMATEX m_format{};
  CPcmQueue m_queue;
  // Shared with a receive that has it take the due sound outside m_lock.
  std::shared_ptr<CAudioOutput> m_output;
  bool m_accepting = false;  // paused or running, not flushing
  // Set as Stop begins, before the filter's state says so: a flush that ends
  // during the stop does not take samples again.
  bool m_stopped = true;
  bool m_running = false;
  bool m_cued = false;
  bool m_endOfStream = false;
  bool m_completeSent = false;
  size_t m_framesAfterEnd = 0;
  REFERENCE_TIME m_runStart = 0;
  int64_t m_playFrame = 0;
  int64_t m_shiftFrames = 0;  // added to sample times since the last re-sync
  bool m_holdingClock = false;
  uint64_t m_holdSince = 0;  // layer ms
  CWavCapture m_capture;
  std::string m_capturePath;

  std::atomic<long> m_volume{0};
  std::atomic<long> m_balance{0};
  std::atomic<float> m_leftGain{1.0f};
  std::atomic<float> m_rightGain{1.0f};
};
