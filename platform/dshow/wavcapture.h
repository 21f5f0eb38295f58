// Writes the sound an audio renderer plays into a WAV file, for tests: the
// frames from stream time 0 on, silence included only where sound follows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "dshow/formats.h"

class CWavCapture {
 public:
  CWavCapture() = default;
  ~CWavCapture();
  CWavCapture(const CWavCapture&) = delete;
  CWavCapture& operator=(const CWavCapture&) = delete;

  bool Open(const std::string& path, const WAVEFORMATEX& format);
  // Finishes the file (sizes in the header); silence still pending is left out.
  void Close();
  bool IsOpen() const { return m_file != nullptr; }

  void AddSound(const BYTE* data, size_t frames);
  void AddSilence(size_t frames) { m_pendingSilence += frames; }

 private:
  FILE* m_file = nullptr;
  WAVEFORMATEX m_format{};
  uint64_t m_dataBytes = 0;
  size_t m_pendingSilence = 0;
};
