/*
 * Generates one short broadcast stream per process, writes it to the home folder bare and behind a
 * header, and reads it back with ffprobe and ffmpeg, so that tests have figures to hold the file
 * graph against. TheRecording keeps that result and NearestPicture searches its pictures by Psnr.
 * PictureLog collects what the renderers draw through a hook and guards its list with a mutex,
 * since frames and tests may be on different threads. The remaining helpers wait for graph events,
 * measure sound and build the graph without a window.
 */
#include "file_recording.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "ColorSpace.h"
#include "TcolorConverter.h"
#include "sample_stations.h"
#include "stream_generator.h"

namespace {

constexpr int kHeaderBytes = 400;

// The output is appended by length, so PCM with zero bytes in it survives. A command that cannot
// start gives an empty string, and the exit status is not looked at.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Reads the decoded pictures one whole frame at a time. ffmpeg is not told to scale, so the stream
// must already be kPictureWidth x kPictureHeight or the reads would cut frames in the wrong
// places. A short last read ends the loop and is dropped.
std::vector<std::vector<BYTE>> ConvertedPictures(const std::string& ts) {
  std::vector<std::vector<BYTE>> pictures;
  FILE* pipe = popen(("ffmpeg -v error -i '" + ts + "' -map 0:v -f rawvideo -pix_fmt yuv420p -").c_str(), "r");
  if (pipe == nullptr) return pictures;
  constexpr int w = kPictureWidth, h = kPictureHeight;
  std::vector<BYTE> yuv(w * h * 3 / 2);
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, w, h, &neutral);
  while (fread(yuv.data(), 1, yuv.size(), pipe) == yuv.size()) {
    std::vector<BYTE> rgb(w * h * 4);
    // Planes lie one after another: for 320 x 180 the luma takes 57600 bytes, the first chroma
    // plane starts there, and the second starts 14400 bytes later at 72000.
    const uint8_t* src[3] = {yuv.data(), yuv.data() + w * h, yuv.data() + w * h * 5 / 4};
    const ptrdiff_t srcStrides[3] = {w, w / 2, w / 2};
    uint8_t* dst[3] = {rgb.data(), nullptr, nullptr};
    const ptrdiff_t dstStrides[3] = {w * 4, 0, 0};
    converter.convert(CSP_420P, src, srcStrides, h, CSP_RGB32, dst, dstStrides);
    pictures.push_back(std::move(rgb));
  }
  pclose(pipe);
  return pictures;
}

FileRecording MakeRecording() {
  FileRecording r;
  broadcast::StreamOptions options;
  options.durationSeconds = kRecordingSeconds;
  broadcast::GeneratedStream stream =
      broadcast::GenerateStream(broadcast::SampleStation(0, options.startTime), 0, options);
  r.captions = broadcast::SampleCaptions(0, kRecordingSeconds, options.captionStyle);
  const std::string home = std::getenv("HOME");
  r.ts = home + "/file-graph.ts";
  const std::string recording = home + "/file-graph.ksv";
  // The temporary stream closes its file at the end of this statement, so ffprobe and ffmpeg below
  // find it complete. The block after it closes the second file in the same way.
  std::ofstream(r.ts, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.bytes.data()), static_cast<std::streamsize>(stream.bytes.size()));
  {
    std::ofstream out(recording, std::ios::binary);
    const std::vector<char> header(kHeaderBytes, 0);
    out.write(header.data(), kHeaderBytes);
    out.write(reinterpret_cast<const char*>(stream.bytes.data()), static_cast<std::streamsize>(stream.bytes.size()));
  }
  // Each byte becomes one UTF-16 unit, which holds for an ASCII path.
  r.recording.assign(recording.begin(), recording.end());
  r.pictures = std::atoi(RunCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                    "stream=nb_read_frames -of csv=p=0 '" + r.ts + "'").c_str());
  r.audioSeconds = std::atof(RunCommand("ffprobe -v error -select_streams a:0 -show_entries stream=duration "
                                        "-of csv=p=0 '" + r.ts + "'").c_str());
  r.rgb = ConvertedPictures(r.ts);
  return r;
}

}  // namespace

const FileRecording& TheRecording() {
  // A local static is initialised once even when several threads ask first, and the reference
  // stays good until the program ends.
  static const FileRecording recording = MakeRecording();
  return recording;
}

std::vector<int16_t> FfmpegSound(const std::string& ts, int rate, int channels) {
  const std::string pcm = RunCommand("ffmpeg -v error -i '" + ts + "' -map 0:a -f s16le -ar " + std::to_string(rate) +
                                     " -ac " + std::to_string(channels) + " -");
  // Two bytes make one sample, and an odd last byte is dropped. Channels stay interleaved, and the
  // copy takes the host to be little-endian like s16le.
  std::vector<int16_t> samples(pcm.size() / 2);
  std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
  return samples;
}

// Pictures of different size, or empty ones, score 0. If every colour byte is off by 1, the mean
// square is 1 and the result is about 48.1 dB.
double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double squares = 0;
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // The fourth byte of an RGB32 pixel carries no colour, so it is neither summed nor counted.
    if (i % 4 == 3) continue;
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    squares += d * d;
    ++count;
  }
  if (squares == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(count)));
}

// The first of equally near pictures wins. Starting below 0 lets even a score of 0 be chosen, so
// -1 comes back only when the recording has no pictures.
int NearestPicture(const std::vector<BYTE>& picture, double* psnr) {
  const FileRecording& r = TheRecording();
  int best = -1;
  double bestPsnr = -1;
  for (size_t i = 0; i < r.rgb.size(); ++i) {
    const double p = Psnr(picture, r.rgb[i]);
    if (p > bestPsnr) {
      bestPsnr = p;
      best = static_cast<int>(i);
    }
  }
  if (psnr != nullptr) *psnr = bestPsnr;
  return best;
}

// The hook keeps this raw pointer, so the destructor takes the hook out before the members go.
PictureLog::PictureLog() { PelkoSetDrawnFrameHook(&PictureLog::OnFrame, this); }

PictureLog::~PictureLog() { PelkoSetDrawnFrameHook(nullptr, nullptr); }

// Moving the list out leaves it empty, so Count and WaitFor start again from zero after this.
std::vector<PictureLog::Picture> PictureLog::Take() {
  std::lock_guard<std::mutex> guard(m_lock);
  return std::move(m_pictures);
}

size_t PictureLog::Count() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_pictures.size();
}

// Polls with the lock held only inside Count, so OnFrame can add pictures between looks.
bool PictureLog::WaitFor(size_t count, DWORD msTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
  while (Count() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void PictureLog::OnFrame(const PelkoDrawnFrame& frame, void* context) {
  auto* self = static_cast<PictureLog*>(context);
  Picture picture{frame.sampleStart, {}};
  // A frame of another size is still logged and counted, but with empty pixels. Rows are copied
  // singly because the frame's stride may differ from the packed width.
  if (frame.width == kPictureWidth && frame.height == kPictureHeight) {
    picture.pixels.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(&picture.pixels[static_cast<size_t>(y) * kPictureWidth * 4], frame.pixels + y * frame.stride,
                  kPictureWidth * 4);
  }
  std::lock_guard<std::mutex> guard(self->m_lock);
  self->m_pictures.push_back(std::move(picture));
}

bool WaitForEvent(CBaseVideoPlayer& player, long code, DWORD msTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
  while (std::chrono::steady_clock::now() < deadline) {
    long got = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // A failed read, such as 50 ms without an event, goes round to check the deadline again. Other
    // events read on the way are used up and cannot be waited for later.
    if (FAILED(player.m_mediaEvents->GetEvent(&got, &p1, &p2, 50))) continue;
    player.m_mediaEvents->FreeEventParams(got, p1, p2);
    if (got == code) return true;
  }
  return false;
}

// Steps by whole blocks: 16-bit stereo has blocks of 4 bytes, so samples come from bytes 0, 4, 8.
// A block size of 0 would never advance and gives an empty result, as do other sample widths.
std::vector<int16_t> FirstChannel(const WavFile& wav) {
  std::vector<int16_t> samples;
  const size_t block = wav.format.nBlockAlign;
  if (wav.format.wBitsPerSample != 16 || block == 0) return samples;
  for (size_t at = 0; at + 1 < wav.data.size(); at += block)
    samples.push_back(static_cast<int16_t>(wav.data[at] | wav.data[at + 1] << 8));
  return samples;
}

double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  // An end past the data is cut back, and a range left empty gives 0 instead of dividing by zero.
  to = std::min(to, samples.size());
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// The source name and kind must be set before BuildGraph.
HRESULT BuildFile(TestFilePlayer& player, const std::u16string& path) {
  if (!player.CreateGraph()) return E_FAIL;
  player.SetSourceName(path.c_str());
  player.m_sourceKind = kSourceFile;
  return player.BuildGraph(nullptr, 0, 0, 0x00050005, 0, 0, kPictureWidth, kPictureHeight, 0, 0);
}
