// The live chain: the simulated tuner's broadcast through the source filter
// (live), the splitter (live mode), the decoder and the Video Renderer at
// clock speed 1, the renderer without a reference clock. Pictures keep coming,
// each the converter's RGB32 of one of the pictures ffmpeg decodes from the
// same broadcast file.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "ColorSpace.h"
#include "Darv_1Seg.h"
#include "ITunerSource.h"
#include "TcolorConverter.h"
#include "device/tuner_control.h"
#include "filter_fixture.h"
#include "kernel/clock.h"
#include "splitter_interfaces.h"

namespace {

constexpr int kStationKHz = 557143;  // UHF 27 of the sample broadcast
constexpr int kWidth = 320, kHeight = 180;
constexpr size_t kPictures = 30;

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

size_t HashRgb(const BYTE* bgrx, size_t bytes) {
  std::string rgb;
  rgb.reserve(bytes / 4 * 3);
  for (size_t p = 0; p < bytes; p += 4) rgb.append(reinterpret_cast<const char*>(bgrx + p), 3);
  return std::hash<std::string_view>()(rgb);
}

// Hashes of the converter's RGB32 (top row first) of every picture ffmpeg
// decodes from the file (the tuner plays it from where the broadcast's time is).
std::unordered_set<size_t> ConverterPictureHashes(const std::string& path) {
  std::unordered_set<size_t> hashes;
  FILE* pipe = popen(("ffmpeg -v error -i " + path + " -map 0:v -f rawvideo -pix_fmt yuv420p -").c_str(), "r");
  if (!pipe) return hashes;
  std::vector<BYTE> yuv(kWidth * kHeight * 3 / 2), rgb(kWidth * kHeight * 4);
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, kWidth, kHeight, &neutral);
  while (fread(yuv.data(), 1, yuv.size(), pipe) == yuv.size()) {
    const uint8_t* src[3] = {yuv.data(), yuv.data() + kWidth * kHeight, yuv.data() + kWidth * kHeight * 5 / 4};
    const ptrdiff_t srcStrides[3] = {kWidth, kWidth / 2, kWidth / 2};
    uint8_t* dst[3] = {rgb.data(), nullptr, nullptr};
    const ptrdiff_t dstStrides[3] = {kWidth * 4, 0, 0};
    converter.convert(CSP_420P, src, srcStrides, kHeight, CSP_RGB32, dst, dstStrides);
    hashes.insert(HashRgb(rgb.data(), rgb.size()));
  }
  pclose(pipe);
  return hashes;
}

std::mutex g_lock;
std::vector<size_t> g_drawn;

void Record(const PelkoDrawnFrame& frame, void*) {
  std::vector<BYTE> tight;
  for (int y = 0; y < frame.height; ++y)
    tight.insert(tight.end(), frame.pixels + y * frame.stride, frame.pixels + y * frame.stride + frame.width * 4);
  std::lock_guard<std::mutex> guard(g_lock);
  g_drawn.push_back(frame.width == kWidth && frame.height == kHeight ? HashRgb(tight.data(), tight.size()) : 0);
}

TEST(LiveChain, BroadcastPicturesReachTheRenderer) {
  setenv("PELKO_AUDIO", "null", 1);
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerSetPresence(true, false);
  PelkoTunerReloadBroadcast();
  PelkoSetClockSpeed(1.0);
  ASSERT_EQ(Regsvr32("/s", SOURCE_FILTER_MODULE), 0);
  ASSERT_EQ(Regsvr32("/s", SPLITTER_MODULE), 0);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  {
    TestGraph g;
    ComRef<IBaseFilter> source, splitter, renderer;
    ASSERT_EQ(CoCreateInstance(CLSID_TunerSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, source.OutVoid()),
              S_OK);
    ASSERT_EQ(
        CoCreateInstance(CLSID_OneSegSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.OutVoid()),
        S_OK);
    ASSERT_EQ(
        CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.OutVoid()),
        S_OK);
    ComRef<ITunerSource> tuner;
    source->QueryInterface(IID_ITunerSource, tuner.OutVoid());
    ASSERT_EQ(tuner->SetSource(TUNER_SOURCE_LIVE, 0), S_OK);
    ASSERT_EQ(tuner->Tune(nullptr, kStationKHz, 0), S_OK);
    ComRef<ISplitterControl> control;
    splitter->QueryInterface(IID_ISplitterControl, control.OutVoid());
    ASSERT_EQ(control->SetStreamMode(TRUE, 27, 0), S_OK);
    TffDecoderVideo* decoder = NewDecoder();
    g.Add(source.get(), u"DARVOLT 1-Seg Source Filter");
    g.Add(splitter.get(), u"DARVOLT 1SEG Splitter");
    g.Add(decoder, u"DARVOLT Video Filter");
    g.Add(renderer.get(), u"Video Renderer");
    ASSERT_EQ(g.Link(source.get(), splitter.get()), S_OK);
    IPin* videoPin = nullptr;
    splitter->FindPin(u"Video", &videoPin);
    ComRef<IPin> videoOut(videoPin), decoderIn(PinOf(decoder, PINDIR_INPUT));
    ASSERT_EQ(g.graph->Connect(videoOut.get(), decoderIn.get()), S_OK);
    ASSERT_EQ(g.Link(decoder, renderer.get()), S_OK);
    {
      std::lock_guard<std::mutex> guard(g_lock);
      g_drawn.clear();
    }
    PelkoSetDrawnFrameHook(&Record, nullptr);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Live samples reach the renderer about a second behind the graph's
    // clock, and it drops pictures that late: here it draws every picture
    // on arrival, without a clock.
    ASSERT_EQ(renderer->SetSyncSource(nullptr), S_OK);
    // Two seconds of pictures, however long the tuner takes to settle on a loaded machine.
    for (int waited = 0; waited < 20000; waited += 100) {
      {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_drawn.size() >= kPictures) break;
      }
      Sleep(100);
    }
    g.control->Stop();
    TakeEvents(g, -1, 0);  // frees the parameters of the splitter's events
    PelkoSetDrawnFrameHook(nullptr, nullptr);
    tuner->Stop();
    g.graph->RemoveFilter(decoder);
    decoder->Release();
  }
  DMB_CloseDevice(nullptr, 0);
  Regsvr32("/s /u", SOURCE_FILTER_MODULE);
  Regsvr32("/s /u", SPLITTER_MODULE);

  const std::unordered_set<size_t> pictures = ConverterPictureHashes(std::string(SAMPLE_BROADCAST) + "/uhf27.ts");
  ASSERT_FALSE(pictures.empty());
  std::lock_guard<std::mutex> guard(g_lock);
  EXPECT_GE(g_drawn.size(), kPictures);
  size_t unknown = 0;
  for (size_t hash : g_drawn) unknown += pictures.count(hash) == 0;
  EXPECT_EQ(unknown, 0u) << "of " << g_drawn.size() << " pictures drawn";
}

}  // namespace
