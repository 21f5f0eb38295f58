/*
 * Makes AAC test streams with command-line tools and gives reference PCM and measurements to hold
 * a decoder's output against. The streams are built on first request and kept in function-local
 * statics, so ffmpeg makes each one once per run. For reference PCM the ADTS bytes go to a fresh
 * scratch file, an outside decoder writes raw samples from it, and those are read back. The
 * decoder under test instead gets the stream from memory, split into frames. A command that fails
 * throws, so a missing tool ends the test instead of passing as silence.
 */
#include "audio_oracles.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "scratch_folder.h"

namespace {

// Made once per test program; the folder goes with the program.
const ScratchFolder& Folder() {
  static ScratchFolder folder("pelko-aac");
  return folder;
}

void Run(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  // std::system gives a wait status, not an exit code: -1 means no child was started, and a child
  // killed by a signal has no exit code, so both are ruled out before WEXITSTATUS. A program the
  // shell cannot find gives 127 and ends up here too.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("failed: " + command);
}

Bytes ReadBytes(const std::string& path) {
  // Opening at the end makes tellg give the file's size, so the seek back to 0 must come before
  // the read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  Bytes bytes(in ? size_t(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // command reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The blanks at both ends are needed, as this is pasted between the command and the path.
const std::string kEncode = " -c:a aac -ar 24000 -b:a 48k -f adts ";

Bytes Made(const std::string& name, const std::string& command) {
  const std::string path = Folder().Native(name);
  Run(command + kEncode + path);
  return ReadBytes(path);
}

// A fresh file per call: the oracles decode whatever the test hands them.
std::string Scratch(const std::string& stem) {
  // One counter serves all stems, so a first FaadPcm call would use faad-in1 and faad-out2.
  static int serial = 0;
  return Folder().Native(stem + std::to_string(++serial));
}

}  // namespace

const Bytes& DualToneAdts() {
  static const Bytes bytes = Made("dual.aac",
                                  "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=24000:duration=2 "
                                  "-f lavfi -i sine=frequency=1000:sample_rate=24000:duration=2 "
                                  "-filter_complex [0][1]amerge=inputs=2");
  return bytes;
}

const Bytes& MonoToneAdts() {
  static const Bytes bytes =
      Made("mono.aac", "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=24000:duration=2 -ac 1");
  return bytes;
}

const Bytes& BroadcastAdts() {
  static const Bytes bytes = [] {
    const std::string path = Folder().Native("broadcast.aac");
    // `-c copy` keeps the broadcast's own AAC frames; encoding again would test ffmpeg's encoder
    // instead.
    Run("ffmpeg -v error -y -i " + std::string(SAMPLE_BROADCAST) + "/uhf27.ts -t 4 -map 0:a -c copy -f adts " + path);
    return ReadBytes(path);
  }();
  return bytes;
}

std::vector<Bytes> SplitAdts(const Bytes& stream) {
  std::vector<Bytes> frames;
  size_t at = 0;
  while (at + 7 <= stream.size()) {
    // The 13-bit frame length lies across three bytes. With bytes 3 to 5 as 80 2A 60 (hex) it is 0
    // + 42 * 8 + 3 = 339.
    const size_t length = (size_t(stream[at + 3] & 3) << 11) | (size_t(stream[at + 4]) << 3) | (stream[at + 5] >> 5);
    // The length counts the 7-byte header itself, and a length of 0 would keep the loop in place.
    // A frame cut off at the end is dropped; those before it are kept.
    if (stream[at] != 0xFF || length < 7 || at + length > stream.size()) break;
    frames.emplace_back(stream.begin() + at, stream.begin() + at + length);
    at += length;
  }
  return frames;
}

// The caller keeps first + count within frames.size(); the range is not checked here.
Bytes Join(const std::vector<Bytes>& frames, size_t first, size_t count) {
  Bytes joined;
  for (size_t i = first; i < first + count; ++i) joined.insert(joined.end(), frames[i].begin(), frames[i].end());
  return joined;
}

Pcm FaadPcm(const Bytes& adts) {
  const std::string in = Scratch("faad-in") + ".aac", out = Scratch("faad-out") + ".raw";
  WriteBytes(in, adts);
  Run("faad -q -b 1 -f 2 -o " + out + " " + in);
  const Bytes raw = ReadBytes(out);
  return ToPcm(raw.data(), raw.size());
}

Pcm FfmpegPcm48k(const Bytes& adts) {
  const std::string in = Scratch("ffmpeg-in") + ".aac", out = Scratch("ffmpeg-out") + ".raw";
  WriteBytes(in, adts);
  // Mono stays mono: ffmpeg's up-mix would lower it by 3 dB.
  const bool mono = adts.size() > 3 && (((adts[2] & 1) << 2) | (adts[3] >> 6)) == 1;
  Run("ffmpeg -v error -y -i " + in + " -ar 48000 -f s16le " + out);
  const Bytes raw = ReadBytes(out);
  const Pcm pcm = ToPcm(raw.data(), raw.size());
  // A channel configuration of 1 in the first header means mono. Each sample is then doubled, so
  // 5, -3 becomes 5, 5, -3, -3, the interleaved form that Channel expects.
  if (!mono) return pcm;
  Pcm stereo;
  for (int16_t v : pcm) stereo.insert(stereo.end(), {v, v});
  return stereo;
}

// The frames go through one decoder in stream order, as AAC frames overlap their neighbours.
Pcm DecodeFrameByFrame(CAacSampleDecoder& decoder, const std::vector<Bytes>& frames, float gain, int mode) {
  const std::atomic<float> level{gain};
  Pcm pcm;
  Bytes out(48000);
  for (const Bytes& frame : frames) {
    const CAacSampleDecoder::Result r =
        decoder.Decode(frame.data(), long(frame.size()), out.data(), long(out.size()), level, mode);
    const Pcm part = ToPcm(out.data(), size_t(r.bytes));
    pcm.insert(pcm.end(), part.begin(), part.end());
  }
  return pcm;
}

Pcm ToPcm(const uint8_t* bytes, size_t length) {
  Pcm pcm(length / 2);
  // Low byte first: 34 12 gives 0x1234, and FF FF gives -1. An odd last byte is left out by the
  // halved length.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return pcm;
}

std::vector<double> Channel(const Pcm& pcm, int channel) {
  std::vector<double> x;
  for (size_t i = size_t(channel); i < pcm.size(); i += 2) x.push_back(pcm[i]);
  return x;
}

double Rms(const std::vector<double>& x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

double ToneHz(const std::vector<double>& x, double rate) {
  size_t first = 0, last = 0;
  int crossings = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  // N rising crossings span N - 1 periods. Crossings at samples 10, 110 and 210 at 48000 Hz give 2
  // * 48000 / 200 = 480 Hz; fewer than two hold no whole period.
  return crossings < 2 ? 0 : double(crossings - 1) * rate / double(last - first);
}

double BestCorrelation(const std::vector<double>& a, const std::vector<double>& b, int maxLag, int* bestLag) {
  double best = -1;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    // The energies are summed over the overlapping samples only, so the score stays between -1 and
    // 1 however short the overlap is.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const long j = long(i) + lag;
      if (j < 0 || j >= long(b.size())) continue;
      ab += a[i] * b[size_t(j)];
      aa += a[i] * a[i];
      bb += b[size_t(j)] * b[size_t(j)];
    }
    // Silence on either side is skipped to avoid dividing by zero. If that holds at every lag, the
    // result is -1 and *bestLag is left as it was.
    if (aa > 0 && bb > 0 && ab / std::sqrt(aa * bb) > best) {
      best = ab / std::sqrt(aa * bb);
      if (bestLag != nullptr) *bestLag = lag;
    }
  }
  return best;
}

int MaxDifference(const Pcm& a, const Pcm& b) {
  int worst = 0;
  // Only the common length is compared, so callers check the sizes first.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}
