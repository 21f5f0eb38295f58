/*
 * Makes H.264 test streams, cuts them into access units with the real parser, and obtains ffmpeg's
 * own decoding for comparison. Each stream is produced once per length or size and kept in a
 * function-static map; the references handed out stay valid because std::map does not move its
 * elements. FfmpegPictures caches separately, by the stream's path. The maps have no lock, so
 * these functions must be called from one thread at a time. The rest packs decoded planes tightly
 * or saves a picture.
 */
#include "decoded_streams.h"

#include <cstring>
#include <fstream>
#include <map>

#include "generated_streams.h"
#include "parser_fetch_support.h"
#include "png_picture.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Damaged units are meant: the decoder's complaints would only fill the log.
const bool g_quietDecoder = [] {
  av_log_set_level(AV_LOG_QUIET);
  return true;
}();

// Finds a start code 00 00 01 followed by a NAL header whose low five bits are 5, the IDR slice
// type: 0x65 & 0x1F = 5. Four-byte start codes match from their second zero.
bool HasIdrSlice(const Bytes& unit) {
  for (size_t i = 0; i + 3 < unit.size(); ++i)
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == 5) return true;
  return false;
}

// If the parser cannot be constructed, the stream is left without units and no error is raised
// here.
void CutUnits(TestStream& s, const ByteVector& bytes) {
  ParserRun run(bytes);
  if (run.constructed != S_OK) return;
  run.FetchAll();
  for (const FetchedPacket& p : run.OfKind(kPacketVideo)) s.units.push_back({p.data, HasIdrSlice(p.data)});
}

ByteVector ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return ByteVector((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string ArtifactPath(const std::string& name) { return TempPath(name); }

const TestStream& GeneratorStream(int seconds) {
  static std::map<int, TestStream> cache;
  auto it = cache.find(seconds);
  if (it != cache.end()) return it->second;
  const GeneratedTs& g = Generated("decoder-" + std::to_string(seconds), seconds);
  TestStream& s = cache[seconds];
  s.path = g.path;
  s.width = 320;
  s.height = 180;
  CutUnits(s, g.bytes);
  return s;
}

const TestStream& FfmpegStream(int width, int height) {
  static std::map<std::pair<int, int>, TestStream> cache;
  auto it = cache.find({width, height});
  if (it != cache.end()) return it->second;
  TestStream& s = cache[{width, height}];
  s.width = width;
  s.height = height;
  s.path = TempPath("decoder-ffmpeg-" + std::to_string(width) + "x" + std::to_string(height) + ".ts");
  // Two seconds at 15 pictures a second make 30 pictures, with a key frame at least every 12.
  RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
             ":rate=15 -t 2 -pix_fmt yuv420p -c:v libx264 -profile:v baseline -bf 0 -g 12 -f mpegts " + s.path);
  CutUnits(s, ReadFile(s.path));
  return s;
}

std::vector<Bytes> FfmpegPictures(const TestStream& s) {
  static std::map<std::string, std::vector<Bytes>> cache;
  auto it = cache.find(s.path);
  if (it != cache.end()) return it->second;
  const std::string raw =
      RunCommand("ffmpeg -v error -i " + s.path + " -map 0:v -f rawvideo -pix_fmt yuv420p -");
  // A 4:2:0 picture takes one and a half bytes per pixel, 115200 at 320x240. An incomplete picture
  // at the end of the output is dropped.
  const size_t size = size_t(s.width) * s.height * 3 / 2;
  std::vector<Bytes> pictures;
  for (size_t at = 0; at + size <= raw.size(); at += size)
    pictures.emplace_back(raw.begin() + long(at), raw.begin() + long(at + size));
  cache[s.path] = pictures;
  return pictures;
}

int FfprobeFrameCount(const TestStream& s) {
  return std::atoi(RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=nb_read_frames -of csv=p=0 " + s.path).c_str());
}

Bytes Planes420(const Tpicture& p) {
  Bytes out;
  // Copies row by row, leaving out the bytes between the picture's width and its stride.
  for (int i = 0; i < 3; ++i) {
    const int w = p.rectFull.dx >> p.shiftX[i], h = p.rectFull.dy >> p.shiftY[i];
    for (int r = 0; r < h; ++r) out.insert(out.end(), p.data[i] + p.stride[i] * r, p.data[i] + p.stride[i] * r + w);
  }
  return out;
}

void SaveRgb32Png(const std::string& path, const uint8_t* bgrx, int width, int height) {
  PngPicture picture{width, height, std::vector<uint32_t>(size_t(width) * height)};
  // B, G, R, X in memory is a little-endian 0xXXRRGGBB word; the X is not written.
  std::memcpy(picture.pixels.data(), bgrx, picture.pixels.size() * 4);
  WritePng(path, picture);
}
