/*
 * Writes PCM sound to a WAV file whose length is unknown until the end. Open writes a header with
 * zero sizes, AddSound appends frames and counts their bytes, and Close goes back to write the
 * real sizes. Silence is only counted until sound follows it.
 */
#include "dshow/wavcapture.h"

#include <cstring>
#include <vector>

namespace {

void Put32(BYTE* at, uint32_t value) {
  // RIFF numbers are little-endian; shifting gives that order on any host.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

void Put16(BYTE* at, uint16_t value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

// RIFF header of a PCM WAV file: 44 bytes.
void Header(BYTE* h, const WAVEFORMATEX& f, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk head: 44 - 8 = 36, so 100 data bytes give 136.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, WAVE_FORMAT_PCM);
  Put16(h + 22, f.nChannels);
  Put32(h + 24, f.nSamplesPerSec);
  Put32(h + 28, f.nAvgBytesPerSec);
  Put16(h + 32, f.nBlockAlign);
  Put16(h + 34, f.wBitsPerSample);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

}  // namespace

CWavCapture::~CWavCapture() { Close(); }

bool CWavCapture::Open(const std::string& path, const WAVEFORMATEX& format) {
  Close();
  m_file = std::fopen(path.c_str(), "wb");
  if (m_file == nullptr) return false;
  m_format = format;
  m_dataBytes = 0;
  m_pendingSilence = 0;
  BYTE header[44];
  Header(header, m_format, 0);
  std::fwrite(header, 1, sizeof(header), m_file);
  return true;
}

void CWavCapture::Close() {
  if (m_file == nullptr) return;
  BYTE header[44];
  Header(header, m_format, static_cast<uint32_t>(m_dataBytes));
  std::fseek(m_file, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof(header), m_file);
  std::fclose(m_file);
  m_file = nullptr;
}

void CWavCapture::AddSound(const BYTE* data, size_t frames) {
  if (m_file == nullptr) return;
  if (m_pendingSilence > 0) {
    // 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit samples are signed around 0.
    BYTE silence = m_format.wBitsPerSample == 8 ? 0x80 : 0;
    std::vector<BYTE> quiet(m_pendingSilence * m_format.nBlockAlign, silence);
    std::fwrite(quiet.data(), 1, quiet.size(), m_file);
    m_dataBytes += quiet.size();
    m_pendingSilence = 0;
  }
  size_t bytes = frames * m_format.nBlockAlign;
  std::fwrite(data, 1, bytes, m_file);
  m_dataBytes += bytes;
}
