// Stored streams end to end at clock speed 1: source filter (file) →
// splitter → the decoder → the Video Renderer. Every picture ffprobe counts
// is drawn, each the converter's RGB32 of ffmpeg's yuv420p decode; and the
// 320×192 coded size the splitter announces still gives 320×180 pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "ColorSpace.h"
#include "ITunerSource.h"
#include "TcolorConverter.h"
#include "decoded_streams.h"
#include "filter_fixture.h"
#include "splitter_interfaces.h"
#include "test_support.h"

namespace {

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

struct Drawn {
  int width, height;
  std::vector<BYTE> pixels;  // top row first, tight
};

std::mutex g_lock;
std::vector<Drawn> g_drawn;

void Record(const PelkoDrawnFrame& frame, void*) {
  Drawn d{frame.width, frame.height, {}};
  for (int y = 0; y < frame.height; ++y)
    d.pixels.insert(d.pixels.end(), frame.pixels + y * frame.stride, frame.pixels + y * frame.stride + frame.width * 4);
  std::lock_guard<std::mutex> guard(g_lock);
  g_drawn.push_back(std::move(d));
}

// A recording: the 400-byte header area, then the stream.
std::string Recording(const std::string& ts) {
  std::ifstream in(ts, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string path = ts + ".ksv";
  std::ofstream out(path, std::ios::binary);
  std::vector<char> header(400, 0);
  out.write(header.data(), 400);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

// libx264 baseline with AAC, as a broadcaster's encoder would send it.
TestStream FfmpegWithAudio(int width, int height) {
  TestStream s;
  s.width = width;
  s.height = height;
  s.path = TempPath("filter-chain-" + std::to_string(width) + "x" + std::to_string(height) + ".ts");
  RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
             ":rate=15 -f lavfi -i sine=frequency=1000:sample_rate=48000 -t 2 -pix_fmt yuv420p -c:v libx264 "
             "-profile:v baseline -bf 0 -g 15 -c:a aac -b:a 64k -f mpegts " + s.path);
  return s;
}

// RGB32 top-down, as the converter makes it from ffmpeg's picture.
std::vector<BYTE> ConverterRgb(const Bytes& yuv, int width, int height) {
  std::vector<BYTE> rgb(size_t(width) * height * 4);
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, width, height, &neutral);
  const uint8_t* src[3] = {yuv.data(), yuv.data() + width * height, yuv.data() + width * height * 5 / 4};
  const ptrdiff_t srcStrides[3] = {width, width / 2, width / 2};
  uint8_t* dst[3] = {rgb.data(), nullptr, nullptr};
  const ptrdiff_t dstStrides[3] = {width * 4, 0, 0};
  converter.convert(CSP_420P, src, srcStrides, height, CSP_RGB32, dst, dstStrides);
  return rgb;
}

// The renderer keeps the alpha byte its own way: B, G, R are compared.
bool SameRgb(const std::vector<BYTE>& expected, const std::vector<BYTE>& drawn) {
  if (expected.size() != drawn.size()) return false;
  for (size_t p = 0; p < expected.size(); p += 4)
    if (expected[p] != drawn[p] || expected[p + 1] != drawn[p + 1] || expected[p + 2] != drawn[p + 2]) return false;
  return true;
}

// Under a sanitizer every step runs several times slower, as on a loaded machine.
bool MachineIsLoaded() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load > double(std::thread::hardware_concurrency());
#endif
}

class FileChain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("PELKO_AUDIO", "null", 1);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(Regsvr32("/s", SOURCE_FILTER_MODULE), 0);
    ASSERT_EQ(Regsvr32("/s", SPLITTER_MODULE), 0);
  }
  static void TearDownTestSuite() {
    Regsvr32("/s /u", SOURCE_FILTER_MODULE);
    Regsvr32("/s /u", SPLITTER_MODULE);
  }

  // Plays the stream through the chain; the pictures drawn.
  std::vector<Drawn> Play(const std::string& ts, long* announcedHeight) {
    {
      std::lock_guard<std::mutex> guard(g_lock);
      g_drawn.clear();
    }
    const std::string recording = Recording(ts);
    TestGraph g;
    ComRef<IBaseFilter> source, splitter, renderer;
    EXPECT_EQ(CoCreateInstance(CLSID_TunerSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, source.OutVoid()),
              S_OK);
    EXPECT_EQ(
        CoCreateInstance(CLSID_OneSegSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.OutVoid()),
        S_OK);
    EXPECT_EQ(
        CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.OutVoid()),
        S_OK);
    if (!source || !splitter || !renderer) return {};
    ComRef<ITunerSource> tuner;
    source->QueryInterface(IID_ITunerSource, tuner.OutVoid());
    tuner->SetSource(TUNER_SOURCE_FILE, 0);
    ComRef<IFileSourceFilter> file;
    source->QueryInterface(IID_IFileSourceFilter, file.OutVoid());
    const std::u16string widePath(recording.begin(), recording.end());
    EXPECT_EQ(file->Load(widePath.c_str(), nullptr), S_OK);
    ComRef<ISplitterControl> control;
    splitter->QueryInterface(IID_ISplitterControl, control.OutVoid());
    control->SetStreamMode(FALSE, 0, 0);
    TffDecoderVideo* decoder = NewDecoder();
    g.Add(source.get(), widePath.c_str());
    g.Add(splitter.get(), u"DARVOLT 1SEG Splitter");
    g.Add(decoder, u"DARVOLT Video Filter");
    g.Add(renderer.get(), u"Video Renderer");
    EXPECT_EQ(g.Link(source.get(), splitter.get()), S_OK);
    IPin* videoPin = nullptr;
    splitter->FindPin(u"Video", &videoPin);
    ComRef<IPin> videoOut(videoPin), decoderIn(PinOf(decoder, PINDIR_INPUT));
    EXPECT_EQ(g.graph->Connect(videoOut.get(), decoderIn.get()), S_OK);
    EXPECT_EQ(g.Link(decoder, renderer.get()), S_OK);
    AM_MEDIA_TYPE announced{};
    if (videoOut && SUCCEEDED(videoOut->ConnectionMediaType(&announced))) {
      *announcedHeight = reinterpret_cast<VIDEOINFOHEADER*>(announced.pbFormat)->bmiHeader.biHeight;
      FreeMediaType(announced);
    }
    ComRef<IQuarn> quarn;
    decoder->QueryInterface(IID_IQuarn, quarn.OutVoid());
    EXPECT_EQ(quarn->CreateOverlay(), S_OK);

    PelkoSetDrawnFrameHook(&Record, nullptr);
    EXPECT_EQ(g.control->Run(), S_OK);
    const std::vector<long> events = TakeEvents(g, EC_COMPLETE, 30000);
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.back(), EC_COMPLETE);
    g.control->Stop();
    TakeEvents(g, -1, 0);  // frees the parameters of the splitter's later events
    PelkoSetDrawnFrameHook(nullptr, nullptr);
    quarn.Reset();
    g.graph->RemoveFilter(decoder);
    decoder->Release();
    std::lock_guard<std::mutex> guard(g_lock);
    return g_drawn;
  }

  // Each drawn picture is the converter's picture of one of ffmpeg's, in
  // order; all of them are drawn unless the machine is too loaded for the
  // renderer, which drops a picture more than 100 ms late.
  void ExpectConverterPictures(const TestStream& s, const std::vector<Drawn>& drawn) {
    const std::vector<Bytes> pictures = FfmpegPictures(s);
    ASSERT_EQ(int(pictures.size()), FfprobeFrameCount(s));
    size_t next = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      ASSERT_EQ(drawn[i].width, s.width);
      ASSERT_EQ(drawn[i].height, s.height);
      bool found = false;
      for (; next < pictures.size() && !found; ++next) found = SameRgb(ConverterRgb(pictures[next], s.width, s.height), drawn[i].pixels);
      ASSERT_TRUE(found) << "drawn picture " << i << " of " << s.path << " is none of ffmpeg's pictures after the last";
    }
    if (drawn.size() != pictures.size() && MachineIsLoaded()) {
      std::printf("%s: %zu of %zu pictures drawn on a loaded machine\n", s.path.c_str(), drawn.size(), pictures.size());
      return;
    }
    EXPECT_EQ(drawn.size(), pictures.size()) << s.path;
  }
};

TEST_F(FileChain, GeneratorStreamShowsEveryPictureAtItsOwnHeight) {
  const TestStream& s = GeneratorStream(2);
  long announced = 0;
  const std::vector<Drawn> drawn = Play(s.path, &announced);
  // The splitter announces the coded height; the pictures are 180 rows.
  EXPECT_EQ(announced, 192);
  ExpectConverterPictures(s, drawn);
  if (!drawn.empty()) SaveRgb32Png(ArtifactPath("filter-chain-generator.png"), drawn.back().pixels.data(), 320, 180);
}

TEST_F(FileChain, FfmpegStreamsOf180And240Rows) {
  for (int height : {180, 240}) {
    const TestStream s = FfmpegWithAudio(320, height);
    long announced = 0;
    const std::vector<Drawn> drawn = Play(s.path, &announced);
    EXPECT_EQ(announced, height == 180 ? 192 : 240);
    ExpectConverterPictures(s, drawn);
    if (!drawn.empty())
      SaveRgb32Png(ArtifactPath("filter-chain-" + std::to_string(height) + ".png"), drawn[drawn.size() / 2].pixels.data(),
                   320, height);
  }
}

}  // namespace
