// A short recording of the sample station made by the broadcast generator,
// with what independent tools read from the same stream: ffprobe's counts,
// the converter's RGB32 of every picture ffmpeg decodes, and ffmpeg's sound.
// Also the pieces the file-graph tests share: drawn pictures with their
// pixels, the graph's events, WAV files and picture distances.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "caption_track.h"
#include "engine_test_support.h"
#include "renderer_fixture.h"

constexpr int kRecordingSeconds = 6;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 180;
constexpr int kPicturesPerSecond = 15;
constexpr LONGLONG kUnitsPerSecond = 10000000;

struct FileRecording {
  std::string ts;              // the bare transport stream
  std::u16string recording;    // 400 header bytes, then the stream: what the recorder writes
  int pictures = 0;            // ffprobe -count_frames
  double audioSeconds = 0;     // ffprobe's duration of the sound
  // The converter's RGB32 (top row first) of each picture ffmpeg decodes, in order.
  std::vector<std::vector<BYTE>> rgb;
  std::vector<broadcast::CaptionPes> captions;  // the generator's statements
};

// Made once per program, in the test's home folder.
const FileRecording& TheRecording();

// ffmpeg's decode of the stream's sound as 16-bit PCM at that rate and channel count.
std::vector<int16_t> FfmpegSound(const std::string& ts, int rate, int channels);

// Peak signal-to-noise ratio of two RGB32 pictures over their colour bytes (dB; 99 when equal).
double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b);
// The index of the picture of `rgb` nearest to `picture`, and that distance.
int NearestPicture(const std::vector<BYTE>& picture, double* psnr);

// Every picture the video renderers draw, with its pixels.
class PictureLog {
 public:
  struct Picture {
    REFERENCE_TIME start;
    std::vector<BYTE> pixels;  // RGB32, top row first, kPictureWidth x kPictureHeight
  };
  PictureLog();
  ~PictureLog();
  std::vector<Picture> Take();
  size_t Count();
  bool WaitFor(size_t count, DWORD msTimeout);

 private:
  static void OnFrame(const PelkoDrawnFrame& frame, void* context);
  std::mutex m_lock;
  std::vector<Picture> m_pictures;
};

// Waits for the graph's event `code`, freeing every event read; false at the time-out.
bool WaitForEvent(CBaseVideoPlayer& player, long code, DWORD msTimeout);

// 16-bit samples of the first channel of a WAV file.
std::vector<int16_t> FirstChannel(const WavFile& wav);
// Root mean square of samples [from, to).
double Rms(const std::vector<int16_t>& samples, size_t from, size_t to);

// Builds the file graph of a recording with the player's own decoders.
HRESULT BuildFile(TestFilePlayer& player, const std::u16string& path);
