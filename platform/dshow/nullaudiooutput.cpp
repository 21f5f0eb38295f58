/*
 * Pulls sound at the pace of the clock and discards it. Resume sets the time origin, and both the
 * worker and TakeDue go through TakeDueLocked under m_lock, so no frame is taken twice.
 */
#include "dshow/nullaudiooutput.h"

#include <pthread.h>

#include "kernel/kernel.h"

CNullAudioOutput::CNullAudioOutput(const WAVEFORMATEX& format, Pull pull)
    : m_pull(std::move(pull)), m_rate(format.nSamplesPerSec), m_block(format.nBlockAlign) {
  // Started last, since the worker uses the other members at once.
  m_worker = std::thread(&CNullAudioOutput::Worker, this);
}

CNullAudioOutput::~CNullAudioOutput() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_exit = true;
  }
  m_changed.notify_all();
  m_worker.join();
}

void CNullAudioOutput::Resume() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_playing) return;
    m_playing = true;
    m_resumedNs = PelkoNowNs();
    m_taken = 0;
  }
  m_changed.notify_all();
}

void CNullAudioOutput::Suspend() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_playing = false;
}

void CNullAudioOutput::TakeDue() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_playing) TakeDueLocked();
}

void CNullAudioOutput::TakeDueLocked() {
  // Counted from Resume, not from the last pull, so rounding does not add up: at 48000 Hz, 200 ms
  // gives 9600 frames.
  int64_t due = (PelkoNowNs() - m_resumedNs) * m_rate / 1000000000;
  if (due <= m_taken) return;
  size_t frames = static_cast<size_t>(due - m_taken);
  m_buffer.resize(frames * m_block);
  m_pull(m_buffer.data(), m_buffer.size());
  m_taken = due;
}

void CNullAudioOutput::Worker() {
  pthread_setname_np(pthread_self(), "audio");
  std::unique_lock<std::mutex> guard(m_lock);
  uint64_t next = PelkoNow() + kPeriodMs;
  while (!m_exit) {
    if (!m_playing) {
      m_changed.wait(guard);
      // Time spent suspended must not count towards the next period.
      next = PelkoNow() + kPeriodMs;
      continue;
    }
    if (PelkoWaitUntil(m_changed, guard, next)) continue;  // woken early: check again
    next += kPeriodMs;
    if (m_playing) TakeDueLocked();
  }
}
