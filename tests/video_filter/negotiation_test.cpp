// How the decoder agrees on types: what it takes in, what it offers and in
// which order, which renderers it serves, the coded-height mend, and the
// output sizes it cannot serve.
#include <gtest/gtest.h>

#include "DecoderEvents.h"
#include "OutputFormat.h"
#include "decoded_streams.h"
#include "filter_fixture.h"

namespace {

// __LINE__ expands where ROW is used, so each table row stores its own line. The expectations sit
// in one shared loop, and the stored line is what tells which row failed.
#define ROW __LINE__

const DWORD kH264 = makeFourCC('H', '2', '6', '4');

TEST(Negotiation, InputTypes) {
  struct Case {
    int line;
    CMediaType type;
    bool marginModeSet;
    HRESULT expected;
  };
  // A negative height means top-down rows in a bitmap header; the table below expects it to be
  // refused for a compressed input.
  CMediaType negative = H264Type(320, -180);
  CMediaType audio = H264Type(320, 180);
  audio.SetType(&MEDIATYPE_Audio);
  CMediaType noFormat = H264Type(320, 180);
  noFormat.ResetFormatBuffer();
  // The subtype still says H264 and only biCompression says XVID, so the refusal shows that a
  // non-zero biCompression outweighs the subtype.
  CMediaType unknownCodec = VideoType(MEDIASUBTYPE_H264, 320, 180, 24, makeFourCC('X', 'V', 'I', 'D'));
  CMediaType rgb32 = VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32);
  const Case cases[] = {
      {ROW, H264Type(320, 180), true, S_OK},
      {ROW, H264Type(320, 192), true, S_OK},
      {ROW, H264Type(320, 180), false, VFW_E_TYPE_NOT_ACCEPTED},  // nothing decodable before SetMarginMode
      {ROW, negative, true, VFW_E_TYPE_NOT_ACCEPTED},
      {ROW, audio, true, VFW_E_TYPE_NOT_ACCEPTED},
      {ROW, noFormat, true, VFW_E_TYPE_NOT_ACCEPTED},
      {ROW, unknownCodec, true, VFW_E_TYPE_NOT_ACCEPTED},
      {ROW, rgb32, true, S_OK},  // biCompression 0: the FourCC comes from the subtype
  };
  for (const Case& c : cases) {
    HRESULT hr = S_OK;
    // Built by hand because NewDecoder already calls SetMarginMode(0), and the third row needs a
    // decoder that has not had that call. A fresh one per row keeps the setting from carrying
    // over.
    auto* decoder = new TffDecoderVideo(u"TQuarnDecoder", u"DARVOLT Video Filter", nullptr, &hr, 0x101);
    // The reference that Release at the end of the loop body gives back; the DirectShow base
    // classes start an object's count at zero.
    decoder->AddRef();
    if (c.marginModeSet) decoder->SetMarginMode(0);
    EXPECT_EQ(decoder->CheckInputType(&c.type), c.expected) << "line " << c.line;
    decoder->Release();
  }
}

// Up to 15 extra coded rows above 180 or 240 are cut from the offered height: 195 still gives 180
// and 255 still gives 240, while 196 and 256 pass unchanged. The rows pin both edges of each
// range.
TEST(Negotiation, OfferedOutputsInOrderAtTheVisibleHeight) {
  struct Case {
    int line;
    int codedHeight;
    int offeredHeight;
  };
  const Case cases[] = {
      {ROW, 180, 180}, {ROW, 192, 180}, {ROW, 195, 180}, {ROW, 196, 196},
      {ROW, 240, 240}, {ROW, 250, 240}, {ROW, 255, 240}, {ROW, 256, 256},
  };
  // The index here is the position passed to GetMediaType, so reordering the decoder's list breaks
  // this test even if the same eight types remain.
  const GUID* order[] = {&MEDIASUBTYPE_YUY2,  &MEDIASUBTYPE_YV12,  &MEDIASUBTYPE_YVYU,   &MEDIASUBTYPE_UYVY,
                         &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB565};
  for (const Case& c : cases) {
    DecoderGraph graph(H264Type(320, c.codedHeight));
    CMediaType type;
    // Has to be asked before ConnectInput: without a connected input there is no size to build an
    // output type from.
    EXPECT_EQ(graph.decoder->GetMediaType(0, &type), E_UNEXPECTED) << "line " << c.line;
    ASSERT_EQ(graph.ConnectInput(), S_OK) << "line " << c.line;
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(graph.decoder->GetMediaType(i, &type), S_OK) << "line " << c.line;
      EXPECT_EQ(*type.Subtype(), *order[i]) << "line " << c.line << " position " << i;
      const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.Format());
      EXPECT_EQ(info->bmiHeader.biWidth, 320);
      EXPECT_EQ(info->bmiHeader.biHeight, c.offeredHeight) << "line " << c.line;
    }
    // The end of the list is a success code, so a SUCCEEDED check would not notice it; a negative
    // position is a real error.
    EXPECT_EQ(graph.decoder->GetMediaType(8, &type), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(graph.decoder->GetMediaType(-1, &type), E_INVALIDARG);
  }
}

TEST(Negotiation, RenderersServed) {
  // Matches none of the named renderers, so the last row shows that an unknown class is refused as
  // well as the audio renderer.
  GUID other{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Case {
    int line;
    GUID sinkClass;
    bool connects;
  };
  const Case cases[] = {
      {ROW, CLSID_VideoRenderer, true},
      {ROW, CLSID_VideoRendererDefault, true},
      {ROW, CLSID_OverlayMixer, true},
      {ROW, CLSID_DSoundRender, false},
      {ROW, other, false},
  };
  for (const Case& c : cases) {
    DecoderGraph graph(H264Type(320, 180), c.sinkClass);
    ASSERT_EQ(graph.ConnectInput(), S_OK);
    const CMediaType rgb = VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32);
    // Reduced to success or failure, so the test does not fix which error a refused renderer gets.
    EXPECT_EQ(SUCCEEDED(graph.ConnectOutput(&rgb)), c.connects) << "line " << c.line;
    if (!c.connects) {
      // Once connected anyhow, the decoder offers nothing to it.
      CMediaType type;
      if (graph.decoder->GetPin(1)->IsConnected()) {
        EXPECT_EQ(graph.decoder->GetMediaType(0, &type), E_FAIL);
      }
    }
  }
}

// The refusal must come from the pairing and not from the type: the second decoder accepts YUY2
// when asked alone, yet the direct connection with that same type fails.
TEST(Negotiation, NoTwoDecodersInARow) {
  DecoderGraph graph(H264Type(320, 180));
  ASSERT_EQ(graph.ConnectInput(), S_OK);
  TffDecoderVideo* second = NewDecoder();
  graph.g.Add(second, u"Second");
  ComRef<IPin> out(PinOf(graph.decoder, PINDIR_OUTPUT)), in(PinOf(second, PINDIR_INPUT));
  const CMediaType yuy2 = VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, makeFourCC('Y', 'U', 'Y', '2'));
  EXPECT_EQ(second->CheckInputType(&yuy2), S_OK);  // the type itself would do
  EXPECT_TRUE(FAILED(graph.g.graph->ConnectDirect(out.get(), in.get(), &yuy2)));
  // Takes the filter out of the graph before the test gives up its own reference.
  graph.g.graph->RemoveFilter(second);
  second->Release();
}

// CheckTransform is asked directly with pairs of types, so only the input has to be connected and
// no sink takes part.
TEST(Negotiation, OutputTransforms) {
  DecoderGraph graph(H264Type(320, 180));
  ASSERT_EQ(graph.ConnectInput(), S_OK);
  const CMediaType in = H264Type(320, 180);
  struct Case {
    int line;
    CMediaType out;
    HRESULT expected;
  };
  const Case cases[] = {
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32), S_OK},
      {ROW, VideoType(MEDIASUBTYPE_YV12, 320, 180, 12, makeFourCC('Y', 'V', '1', '2')), S_OK},
      {ROW, VideoType(MEDIASUBTYPE_RGB565, 320, 180, 16), S_OK},
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 352, 180, 32), VFW_E_TYPE_NOT_ACCEPTED},  // another width
      {ROW, VideoType(MEDIASUBTYPE_IYUV, 320, 180, 12, makeFourCC('I', 'Y', 'U', 'V')), VFW_E_TYPE_NOT_ACCEPTED},
  };
  for (const Case& c : cases) EXPECT_EQ(graph.decoder->CheckTransform(&in, &c.out), c.expected) << "line " << c.line;
  // Uncompressed inputs keep their own table.
  const CMediaType rgb24In = VideoType(MEDIASUBTYPE_RGB24, 320, 180, 24);
  // These two lines pick rows by index: 0 is RGB32 and 2 is RGB565, so new rows belong after them.
  // RGB565 is accepted from H.264 above but refused from RGB24 here.
  EXPECT_EQ(graph.decoder->CheckTransform(&rgb24In, &cases[0].out), S_OK);
  EXPECT_EQ(graph.decoder->CheckTransform(&rgb24In, &cases[2].out), VFW_E_TYPE_NOT_ACCEPTED);
}

}  // namespace

namespace {

// A VIDEOINFOHEADER2 input with its picture aspect: the graph hears the size and the aspect.
TEST(Negotiation, InputWithAnAspectAnnouncesTheVideoSize) {
  VIDEOINFOHEADER2 info{};
  info.rcSource = info.rcTarget = RECT{0, 0, 320, 180};
  info.AvgTimePerFrame = 666666;
  info.dwPictAspectRatioX = 16;
  info.dwPictAspectRatioY = 9;
  // The coded height is 192 while both rectangles say 180; the event checked below must carry 180.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 320, 192, 1, 24, makeFourCC('H', '2', '6', '4'), 0, 0, 0, 0, 0};
  CMediaType type(&MEDIATYPE_Video);
  const GUID subtype = PelkoGuidFromFourCC(makeFourCC('h', '2', '6', '4'));
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_VideoInfo2);
  type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
  DecoderGraph graph(type);
  ASSERT_EQ(graph.ConnectInput(), S_OK);
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  bool seen = false;
  // Connecting the input is enough to queue the event, so the graph never runs. A time-out of 0
  // makes GetEvent fail once the queue is empty, which ends the loop; other events are only freed.
  while (SUCCEEDED(graph.g.events->GetEvent(&code, &p1, &p2, 0))) {
    if (code == EC_VIDEO_SIZE) {
      seen = true;
      // Width goes in the high word and height in the low one: 320 * 65536 + 180 = 20971700. The
      // aspect is packed the same way, 16 over 9.
      EXPECT_EQ(p1, LONG_PTR((320 << 16) | 180));
      EXPECT_EQ(p2, LONG_PTR((16 << 16) | 9));
    }
    graph.g.events->FreeEventParams(code, p1, p2);
  }
  // Without this the test would pass on an empty queue, since the expectations in the loop would
  // not run.
  EXPECT_TRUE(seen);
}

}  // namespace
