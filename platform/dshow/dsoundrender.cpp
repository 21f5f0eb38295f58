#include "dshow/dsoundrender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "com/builtin.h"
#include "dshow/uuids.h"
#include "kernel/kernel.h"

namespace {

// Sound queued ahead of the device.
constexpr DWORD kRingMs = 500;
// Timestamps closer than this to the play position count as contiguous. A
// live stream's times wander by a few milliseconds around its sound; cutting
// or padding each such step would click every few hundred milliseconds.
constexpr int64_t kToleranceMs = 30;
// Sound this late on a dry ring (a live stream starting or stalling) moves
// the stream's time line to the play position instead of being dropped.
constexpr int64_t kResyncMs = 100;
// Longest the clock waits, held, for the run's first sound.
constexpr uint64_t kHoldMs = 5000;
// Sound queued before a held clock goes on: the margin against the stream's jitter.
constexpr DWORD kPrerollMs = 300;
// With more than this queued, a receive first has the output take the sound
// due by now (where it can), so that the ring does not fill between the
// output's own takes. Not below it: sound placed on a dry ring at the play
// position keeps the slack of the output's period until the next comes.
constexpr DWORD kTakeDueAboveMs = 400;

// Amplitude factor of a level in hundredths of a decibel; -10000 is silence.
float Amplitude(long level) {
  if (level <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, level / 2000.0));
}

int64_t FramesAt(REFERENCE_TIME time, DWORD rate) {
  return std::llround(static_cast<double>(time) * rate / 10000000.0);
}

}  // namespace

CDSoundRender::CDSoundRender(LPUNKNOWN outer, HRESULT* phr)
    : CBaseFilter(u"Default DirectSound Device", outer, &m_filterLock, CLSID_DSoundRender, phr),
      m_pin(this, &m_filterLock, phr),
      m_clock(GetOwner(), phr) {
  if (const char* path = std::getenv("PELKO_AUDIO_CAPTURE")) m_capturePath = path;
}

CDSoundRender::~CDSoundRender() {
  CloseOutput();
  std::lock_guard<std::mutex> guard(m_lock);
  m_capture.Close();
}

CUnknown* CDSoundRender::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  if (PelkoAudioModeSetting() == PelkoAudioMode::None) {
    if (phr != nullptr) *phr = VFW_E_NO_AUDIO_HARDWARE;
    return nullptr;
  }
  return new (std::nothrow) CDSoundRender(outer, phr);
}

STDMETHODIMP CDSoundRender::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), ppv);
  if (riid == IID_IReferenceClock) return m_clock.NonDelegatingQueryInterface(riid, ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CDSoundRender::CheckFormat(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  if (*type->Type() != MEDIATYPE_Audio || *type->Subtype() != MEDIASUBTYPE_PCM ||
      *type->FormatType() != FORMAT_WaveFormatEx || type->FormatLength() < 16 || type->Format() == nullptr) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  WAVEFORMATEX f{};
  std::memcpy(&f, type->Format(), std::min<size_t>(type->FormatLength(), sizeof(f)));
  bool ok = f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
            (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 8000 &&
            f.nSamplesPerSec <= 48000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
            f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
  return ok ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDSoundRender::OnConnected(const CMediaType* type) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_format = WAVEFORMATEX{};
  std::memcpy(&m_format, type->Format(), std::min<size_t>(type->FormatLength(), sizeof(m_format)));
  m_format.cbSize = 0;
  m_queue.Reset(m_format.nAvgBytesPerSec * kRingMs / 1000, m_format.nBlockAlign,
                m_format.wBitsPerSample == 8 ? 0x80 : 0, m_format.nSamplesPerSec * kToleranceMs / 1000);
  if (!m_capturePath.empty()) m_capture.Open(m_capturePath, m_format);
  return S_OK;
}

void CDSoundRender::OnDisconnected() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_capture.Close();
}

bool CDSoundRender::CaptureTo(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_capturePath = path;
  m_capture.Close();
  // Unconnected, the file opens with the connection.
  if (path.empty() || !m_pin.IsConnected()) return true;
  return m_capture.Open(path, m_format);
}

// The base keeps its clock under the filter lock, which streaming and the
// output's thread never take; they read this reference under m_lock.
STDMETHODIMP CDSoundRender::SetSyncSource(IReferenceClock* clock) {
  HRESULT hr = CBaseFilter::SetSyncSource(clock);
  ComPtr<IReferenceClock> previous(clock);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_graphClock.Swap(previous);
  }
  return hr;
}

REFERENCE_TIME CDSoundRender::ClockNow() {
  REFERENCE_TIME now = 0;
  IReferenceClock* clock = m_graphClock ? m_graphClock.Get() : static_cast<IReferenceClock*>(&m_clock);
  clock->GetTime(&now);
  return now;
}

// ------------------------------------------------------------ state

void CDSoundRender::CloseOutput() {
  std::shared_ptr<CAudioOutput> output;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    output = std::move(m_output);
  }
  // The output's thread takes m_lock: it is ended without holding it.
  if (output) output->Suspend();
  output.reset();
}

void CDSoundRender::ReleaseClockLocked() {
  if (!m_holdingClock) return;
  m_holdingClock = false;
  m_clock.Resume();
  m_playFrame = FramesAt(ClockNow() - m_runStart, m_format.nSamplesPerSec);
}

STDMETHODIMP CDSoundRender::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ReleaseClockLocked();
    m_accepting = false;
    m_stopped = true;
    m_running = false;
    m_queue.Clear();
    m_shiftFrames = 0;
    m_cued = false;
    m_endOfStream = false;
    m_completeSent = false;
  }
  m_changed.notify_all();  // frees a blocked Receive
  CloseOutput();
  return CBaseFilter::Stop();
}

STDMETHODIMP CDSoundRender::Pause() {
  CAutoLock lock(&m_filterLock);
  FILTER_STATE before = m_State;
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr)) return hr;
  if (before == State_Stopped) {
    std::unique_ptr<CAudioOutput> output;
    if (m_pin.IsConnected()) {
      output = CAudioOutput::Open(m_format, [this](BYTE* out, size_t bytes) { Pull(out, bytes); });
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_output = std::move(output);
    m_accepting = true;
    m_stopped = false;
    m_cued = false;
    m_endOfStream = false;
    m_completeSent = false;
  } else if (before == State_Running) {
    CAudioOutput* output = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      ReleaseClockLocked();
      m_running = false;
      output = m_output.get();
    }
    if (output != nullptr) output->Suspend();
  }
  return S_OK;
}

STDMETHODIMP CDSoundRender::Run(REFERENCE_TIME start) {
  CAutoLock lock(&m_filterLock);
  HRESULT hr = CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  CAudioOutput* output = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running) return S_OK;
    m_running = true;
    m_runStart = start;
    // Run before any sound came (a live stream, or a run straight from
    // stopped): the graph's time waits for the first sound (kPrerollMs of
    // it), so that it plays, and the pictures with it, on time.
    if (m_output && m_queue.Empty() && !m_endOfStream && m_graphClock.Get() == static_cast<IReferenceClock*>(&m_clock)) {
      m_clock.Hold();
      m_holdingClock = true;
      m_holdSince = PelkoNow();
    }
    m_playFrame = FramesAt(ClockNow() - start, m_format.nSamplesPerSec);
    m_framesAfterEnd = 0;
    output = m_output.get();
  }
  if (output != nullptr) output->Resume();
  return S_OK;
}

STDMETHODIMP CDSoundRender::GetState(DWORD msTimeout, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_State;
  if (m_State != State_Paused || !m_pin.IsConnected()) return S_OK;
  std::unique_lock<std::mutex> guard(m_lock);
  uint64_t deadline = msTimeout == INFINITE ? UINT64_MAX : PelkoNow() + msTimeout;
  while (!m_cued && !m_endOfStream && m_accepting) {
    if (msTimeout == INFINITE) {
      m_changed.wait(guard);
    } else if (!PelkoWaitUntil(m_changed, guard, deadline)) {
      break;
    }
  }
  return m_cued || m_endOfStream ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

// ------------------------------------------------------------ streaming

HRESULT CDSoundRender::OnReceive(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) return E_POINTER;
  // Never past the buffer, and whole blocks only.
  long length = std::clamp(sample->GetActualDataLength(), 0L, sample->GetSize());
  std::unique_lock<std::mutex> guard(m_lock);
  if (!m_accepting) return m_pin.IsFlushing() ? S_FALSE : VFW_E_WRONG_STATE;
  if (m_running && m_output && m_queue.UsedBytes() + static_cast<size_t>(length) >
                                   m_format.nAvgBytesPerSec * kTakeDueAboveMs / 1000) {
    // The output's pull takes m_lock.
    std::shared_ptr<CAudioOutput> output = m_output;
    guard.unlock();
    output->TakeDue();
    guard.lock();
    if (!m_accepting) return m_pin.IsFlushing() ? S_FALSE : VFW_E_WRONG_STATE;
  }
  size_t bytes = static_cast<size_t>(length) - static_cast<size_t>(length) % m_queue.BlockAlign();
  REFERENCE_TIME start = 0, stop = 0;
  int64_t startFrame = SUCCEEDED(sample->GetTime(&start, &stop)) ? FramesAt(start, m_format.nSamplesPerSec)
                                                                 : CPcmQueue::kUntimed;
  if (startFrame != CPcmQueue::kUntimed) {
    if (m_running && m_queue.Empty() &&
        startFrame + m_shiftFrames + m_format.nSamplesPerSec * kResyncMs / 1000 < m_playFrame) {
      m_shiftFrames = m_playFrame - startFrame;
    }
    startFrame += m_shiftFrames;
  }
  m_cued = true;
  m_changed.notify_all();
  const size_t preroll = m_format.nAvgBytesPerSec * kPrerollMs / 1000;
  size_t written = 0;
  while (written < bytes) {
    if (m_queue.UsedBytes() >= preroll) ReleaseClockLocked();
    m_changed.wait(guard, [this] { return !m_accepting || m_queue.FreeBytes() >= static_cast<size_t>(m_queue.BlockAlign()); });
    if (!m_accepting) return S_FALSE;  // flushed or stopped: the rest is not wanted
    int64_t at = startFrame == CPcmQueue::kUntimed
                     ? CPcmQueue::kUntimed
                     : startFrame + static_cast<int64_t>(written / m_queue.BlockAlign());
    written += m_queue.Write(data + written, bytes - written, at);
  }
  if (m_queue.UsedBytes() >= preroll) ReleaseClockLocked();
  return S_OK;
}

void CDSoundRender::OnEndOfStream() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_accepting) return;
    ReleaseClockLocked();  // no sound is coming
    m_endOfStream = true;
    m_framesAfterEnd = 0;
  }
  m_changed.notify_all();
}

void CDSoundRender::OnBeginFlush() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_accepting = false;
    m_queue.Clear();
    m_shiftFrames = 0;  // a new segment starts its own time line
    m_cued = false;  // a paused renderer cues again
    m_endOfStream = false;
    m_completeSent = false;
  }
  m_changed.notify_all();
}

void CDSoundRender::OnEndFlush() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_accepting = !m_stopped;
}

void CDSoundRender::Pull(BYTE* out, size_t bytes) {
  bool complete = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    size_t block = m_format.nBlockAlign;
    size_t frames = block == 0 ? 0 : bytes / block;
    if (m_holdingClock && PelkoNow() - m_holdSince >= kHoldMs) ReleaseClockLocked();
    if (!m_running || m_holdingClock) {
      std::memset(out, m_format.wBitsPerSample == 8 ? 0x80 : 0, bytes);
      return;
    }
    int64_t before = m_playFrame;
    std::vector<CPcmQueue::Run> runs = m_queue.Take(out, frames, m_playFrame);
    ApplyVolume(out, frames * block);
    RecordCapture(out, runs);
    if (m_endOfStream && m_queue.Empty() && !m_completeSent) {
      // Counted from the last sound on: the device still holds LatencyFrames.
      for (const CPcmQueue::Run& run : runs) m_framesAfterEnd = run.data ? 0 : m_framesAfterEnd + run.frames;
      if (m_framesAfterEnd >= (m_output ? m_output->LatencyFrames() : 0)) {
        m_completeSent = true;
        complete = true;
      }
    }
    if (m_output && !m_output->KeepsLayerTime()) {
      int64_t heard = before - static_cast<int64_t>(m_output->LatencyFrames());
      m_clock.Follow(m_runStart + heard * 10000000 / m_format.nSamplesPerSec);
    }
  }
  m_changed.notify_all();
  if (complete) NotifyEvent(EC_COMPLETE, S_OK, 0);
}

namespace {

// lround's answer without a library call per sample: a float sample times a
// gain, plus a half, is exact in double, and truncation then rounds halves
// away from zero as lround does.
inline long RoundHalfAway(float scaled) {
  const double value = scaled;
  return static_cast<long>(value < 0 ? value - 0.5 : value + 0.5);
}

}  // namespace

void CDSoundRender::ApplyVolume(BYTE* out, size_t bytes) {
  float left = m_leftGain, right = m_rightGain;
  if (left == 1.0f && right == 1.0f) return;
  bool stereo = m_format.nChannels == 2;
  if (m_format.wBitsPerSample == 16) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      size_t channel = stereo ? (i / 2) % 2 : 0;
      int16_t value = static_cast<int16_t>(out[i] | out[i + 1] << 8);
      long scaled = RoundHalfAway(value * (channel == 0 ? left : right));
      scaled = std::clamp(scaled, -32768L, 32767L);
      out[i] = static_cast<BYTE>(scaled & 0xFF);
      out[i + 1] = static_cast<BYTE>((scaled >> 8) & 0xFF);
    }
  } else {
    for (size_t i = 0; i < bytes; ++i) {
      size_t channel = stereo ? i % 2 : 0;
      long scaled = RoundHalfAway((out[i] - 128) * (channel == 0 ? left : right)) + 128;
      out[i] = static_cast<BYTE>(std::clamp(scaled, 0L, 255L));
    }
  }
}

void CDSoundRender::RecordCapture(const BYTE* out, const std::vector<CPcmQueue::Run>& runs) {
  if (!m_capture.IsOpen()) return;
  const BYTE* at = out;
  for (const CPcmQueue::Run& run : runs) {
    if (run.data) {
      m_capture.AddSound(at, run.frames);
    } else {
      // Silence only from stream time 0 on: what comes before is the device starting.
      int64_t skip = std::clamp<int64_t>(-run.position, 0, static_cast<int64_t>(run.frames));
      m_capture.AddSilence(run.frames - static_cast<size_t>(skip));
    }
    at += run.frames * m_format.nBlockAlign;
  }
}

// ------------------------------------------------------------ IBasicAudio

STDMETHODIMP CDSoundRender::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP CDSoundRender::put_Volume(long volume) {
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  m_volume = volume;
  put_Balance(m_balance);
  return S_OK;
}

STDMETHODIMP CDSoundRender::get_Volume(long* volume) {
  if (volume == nullptr) return E_POINTER;
  *volume = m_volume;
  return S_OK;
}

// Balance attenuates one side: negative values the right, positive the left.
STDMETHODIMP CDSoundRender::put_Balance(long balance) {
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  m_balance = balance;
  float volume = Amplitude(m_volume);
  m_leftGain = volume * (balance > 0 ? Amplitude(-balance) : 1.0f);
  m_rightGain = volume * (balance < 0 ? Amplitude(balance) : 1.0f);
  return S_OK;
}

STDMETHODIMP CDSoundRender::get_Balance(long* balance) {
  if (balance == nullptr) return E_POINTER;
  *balance = m_balance;
  return S_OK;
}

static PelkoBuiltinClass g_dsoundRenderClass(CLSID_DSoundRender, &CDSoundRender::CreateInstance);
