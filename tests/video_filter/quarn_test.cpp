// The control interface's own rules: parameters, versions, locks, sizes,
// times, and calls that come before the objects they need.
#include <gtest/gtest.h>

#include "OverlaySurface.h"
#include "decoded_streams.h"
#include "filter_fixture.h"

namespace {

// __LINE__ expands where ROW is used, so a table row carries its own source line and a failure in
// the shared loop names the row that caused it.
#define ROW __LINE__

// In units of 100 ns: 10,000,000 / 15 cut to a whole number, so 15 pictures a second.
constexpr REFERENCE_TIME kFrame = 666666;

// Joins both pins while it is built. The checks are EXPECT because the ASSERT macros return from
// the function, which a constructor does not allow; after a failed connection the test body
// therefore still runs.
struct Connected : DecoderGraph {
  Connected() : DecoderGraph(H264Type(320, 192)) {
    EXPECT_EQ(ConnectInput(), S_OK);
    const CMediaType rgb = VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32);
    EXPECT_EQ(ConnectOutput(&rgb), S_OK);
  }
};

// The size is both input and output. With a null value pointer the call reports the bytes needed,
// or 0 for id 3, which cannot be read. With a buffer the size stays as given, so the row that
// offers 2 bytes expects S_FALSE and still 2.
TEST(Quarn, ParameterReads) {
  Connected c;
  struct Case {
    int line;
    UINT id;
    bool withValue;
    UINT size;
    HRESULT expected;
    UINT sizeAfter;
  };
  const Case cases[] = {
      {ROW, 1, false, 0, S_OK, 4},         {ROW, 2, false, 0, S_OK, 4},         {ROW, 4, false, 0, S_OK, 4},
      {ROW, 9, false, 0, S_OK, 4},         {ROW, 3, false, 0, E_INVALIDARG, 0}, {ROW, 3, true, 4, E_INVALIDARG, 4},
      {ROW, 4, true, 2, S_FALSE, 2},       {ROW, 4, true, 4, S_OK, 4},          {ROW, 2, true, 4, S_OK, 4},
      {ROW, 77, true, 4, E_INVALIDARG, 4},
  };
  for (const Case& k : cases) {
    int value = -1;
    UINT size = k.size;
    EXPECT_EQ(c.quarn->GetParam(k.id, k.withValue ? &value : nullptr, &size), k.expected) << "line " << k.line;
    EXPECT_EQ(size, k.sizeAfter) << "line " << k.line;
  }
  int value = -1;
  UINT size = 4;
  ASSERT_EQ(c.quarn->GetParam(4, &value, &size), S_OK);
  EXPECT_EQ(value, 0);  // no other MPEG-4 decoder in the graph
}

// The rows share one decoder and build on each other: the factor columns hold the state after the
// row, so the 48 from the second row stays in those below it and the rows cannot be reordered.
// Brightness moves the offset one for one, 128 to 16 and 160 to 48. S_FALSE is expected both for
// the three picture settings, which do take effect, and for the value that is too small.
TEST(Quarn, ParameterWritesAndPictureFactors) {
  Connected c;
  struct Case {
    int line;
    UINT id;
    int value;
    UINT size;
    HRESULT expected;
    int16_t contrast, offset, saturation, chroma;
  };
  const Case cases[] = {
      {ROW, 5, 128, 4, S_FALSE, 64, 16, 64, 64},   // neutral brightness
      {ROW, 5, 160, 4, S_FALSE, 64, 48, 64, 64},
      {ROW, 6, 32, 4, S_FALSE, 32, 48, 64, 64},
      {ROW, 7, 100, 4, S_FALSE, 32, 48, 100, 64},
      {ROW, 1, 1, 2, S_FALSE, 32, 48, 100, 64},    // too small a value
      {ROW, 1, 1, 4, S_OK, 32, 48, 100, 64},
      {ROW, 8, 3, 4, S_OK, 32, 48, 100, 64},
      {ROW, 3, 0, 0, S_OK, 32, 48, 100, 64},       // crop margins: no size needed
      {ROW, 10, 0, 4, E_UNEXPECTED, 32, 48, 100, 64},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.quarn->PutParam(k.id, &k.value, k.size), k.expected) << "line " << k.line;
    const PictureAdjustCoeffs& a = c.decoder->adjustCoeffs();
    EXPECT_EQ(a.contrastGain[0], k.contrast) << "line " << k.line;
    EXPECT_EQ(a.lumaOffset[3], k.offset) << "line " << k.line;
    EXPECT_EQ(a.saturationGain[0], k.saturation) << "line " << k.line;
    EXPECT_EQ(a.chromaGain[0], k.chroma) << "line " << k.line;
  }
  EXPECT_EQ(c.quarn->PutParam(1, nullptr, 4), E_INVALIDARG);
  // The flip written in the loop must come back both through the parameter and through its own
  // getter.
  int flip = 0;
  UINT size = 4;
  ASSERT_EQ(c.quarn->GetParam(1, &flip, &size), S_OK);
  EXPECT_EQ(flip, 1);
  EXPECT_EQ(c.quarn->GetInputFlip(), 1);
}

TEST(Quarn, CallsBeforeTheirObjectsExist) {
  TffDecoderVideo* decoder = NewDecoder();
  ComRef<IQuarn> q;
  decoder->QueryInterface(IID_IQuarn, q.OutVoid());
  int width = 0, height = 0;
  EXPECT_EQ(q->CalcOutputSize(320, 180, &width, &height), E_UNEXPECTED);  // no preset yet
  EXPECT_EQ(q->GetInputFlip(), 0);
  const int one = 1;
  EXPECT_EQ(q->PutParam(1, &one, 4), S_FALSE);
  int value = 0;
  UINT size = 4;
  EXPECT_EQ(q->GetParam(1, &value, &size), E_UNEXPECTED);
  EXPECT_EQ(q->CreateOverlay(), E_UNEXPECTED);
  EXPECT_EQ(q->SetOsdText(u"text", FALSE), E_UNEXPECTED);
  OsdStyle style;
  style.aliasing = 1;  // unchanged: no overlay is made
  EXPECT_EQ(q->SetOsdStyle(&style), E_UNEXPECTED);
  EXPECT_EQ(q->SetCaptionText(u"text"), E_UNEXPECTED);
  EXPECT_EQ(q->ClearCaption(), E_UNEXPECTED);
  // Without a connection the rate reads 25000. The connected graph below gives 15000, which fits
  // frames of 666666 units: 10,000,000 * 1000 / 666666 is just over 15000.
  EXPECT_EQ(q->GetFrameRate(), 25000);
  q.Reset();
  decoder->Release();
  // A chain but no picture yet: an immediate snapshot has nothing to grab.
  Connected c;
  ASSERT_EQ(c.quarn->GetOutputSize(&width, &height), S_OK);
  EXPECT_EQ(c.quarn->Snapshot(u"C:\\snap", u"cap", 1, 0, 1, 0, TRUE, 0), E_UNEXPECTED);
  EXPECT_EQ(c.quarn->GetFrameRate(), 15000);
}

TEST(Quarn, LocksVersionTimesAndSizes) {
  Connected c;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c.quarn->Lock(i), S_OK);
    EXPECT_EQ(c.quarn->Unlock(i), S_OK);
  }
  for (int i : {-1, 6, 1000}) {
    EXPECT_EQ(c.quarn->Lock(i), E_INVALIDARG);
    EXPECT_EQ(c.quarn->Unlock(i), E_INVALIDARG);
  }
  TffDecoderVideo* fresh = NewDecoder();
  EXPECT_EQ(fresh->Unlock(3), E_UNEXPECTED);  // never taken
  fresh->Release();

  int v[4] = {9, 9, 9, 9};
  EXPECT_EQ(c.quarn->GetVersion(&v[0], nullptr, &v[2], &v[3]), S_FALSE);
  EXPECT_EQ(v[0], 9);
  EXPECT_EQ(c.quarn->GetVersion(&v[0], &v[1], &v[2], &v[3]), S_OK);
  EXPECT_EQ(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], 2182);

  EXPECT_EQ(c.quarn->GetSampleTimes(nullptr, nullptr, nullptr), E_POINTER);
  // The arguments are low and high halves in turn: 5 and 1 make 2^32 + 5 = 4294967301.
  ASSERT_EQ(c.quarn->SetSampleTimes(5, 1, 7, 2), S_OK);
  REFERENCE_TIME start = 0, stop = 0;
  int pair[2] = {9, 9};
  ASSERT_EQ(c.quarn->GetSampleTimes(&start, &stop, pair), S_OK);
  EXPECT_EQ(start, (REFERENCE_TIME(1) << 32) | 5);
  EXPECT_EQ(stop, (REFERENCE_TIME(2) << 32) | 7);
  EXPECT_EQ(pair[0] | pair[1], 0);

  ASSERT_EQ(c.g.control->Run(), S_OK);
  const AccessUnit& u = GeneratorStream(2).units[0];
  // A start beyond 32 bits with two different halves, 11 low and 3 high, so that a swapped or lost
  // half shows in the pair read back.
  const REFERENCE_TIME late = (REFERENCE_TIME(3) << 32) + 11;
  CUnitSource::Unit unit{u.data, true, late, late + kFrame, true};
  ASSERT_EQ(c.source->Send(unit), S_OK);
  int now[2] = {};
  ASSERT_EQ(c.quarn->GetCurrentTime(now), S_OK);
  EXPECT_EQ(now[0], 11);
  EXPECT_EQ(now[1], 3);

  struct Size {
    int line;
    int zoom;
    int width, height;
  };
  // The width stays and the height grows by the zoom in percent: 180 + 18 = 198 for 10. For 33 the
  // sum is 239.4, and the expected 238 is the even number below it.
  const Size sizes[] = {{ROW, 0, 320, 180}, {ROW, 10, 320, 198}, {ROW, 33, 320, 238}};
  for (const Size& s : sizes) {
    ASSERT_EQ(c.quarn->PutParam(2, &s.zoom, 4), S_OK);
    int w = 0, h = 0;
    ASSERT_EQ(c.quarn->CalcOutputSize(320, 180, &w, &h), S_OK);
    EXPECT_EQ(w, s.width) << "line " << s.line;
    EXPECT_EQ(h, s.height) << "line " << s.line;
  }
  EXPECT_EQ(c.quarn->CalcOutputSize(320, 180, nullptr, nullptr), E_POINTER);
}

TEST(Quarn, StyleWithTheSameAliasingKeepsTheOverlay) {
  Connected c;
  ASSERT_EQ(c.quarn->CreateOverlay(), S_OK);
  OverlaySurface* overlay = c.decoder->overlay();
  ASSERT_NE(overlay, nullptr);
  // The OSD layer was made for a 16-pixel font: drawn by GDI whatever its font becomes.
  OsdStyle style;
  style.fontSize = 24;
  style.aliasing = 1;  // as stored at construction
  ASSERT_EQ(c.quarn->SetOsdStyle(&style), S_OK);
  // Had the layer been made again, 24 pixels with aliasing 1 would give mode 1, as the raster mode
  // table in overlay_test.cpp expects; mode 0 shows that the old layer was kept.
  EXPECT_EQ(overlay->osdLayer()->rasterMode(), 0);
  // A new aliasing makes new layers, now for the 24-pixel font: rasterized at 8x.
  style.aliasing = 2;
  ASSERT_EQ(c.quarn->SetOsdStyle(&style), S_OK);
  EXPECT_EQ(overlay->osdLayer()->rasterMode(), 2);
  EXPECT_EQ(c.decoder->overlay(), overlay);  // made once, re-initialised
  EXPECT_EQ(c.quarn->SetCaptionData(nullptr, 0), S_FALSE);
  EXPECT_EQ(c.quarn->SetOsdStyle(nullptr), E_POINTER);
}

}  // namespace
