/*
 * Checks the media type building blocks: the binary layout of format structures, the GUIDs derived
 * from FourCC and wave format codes, and the copying and matching done by CMediaType. The layout
 * and GUID tests compare against fixed values, while the CMediaType tests follow ownership, using
 * a counting object to see each reference taken and returned.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "dshow_fixture.h"
#include "streams.h"

// Format blocks are exchanged as raw bytes, so padding would shift fields. WAVEFORMATEX adds up to
// 18 bytes, which natural alignment would round to 20. In VIDEOINFOHEADER, two 16-byte rectangles
// and two 4-byte fields put AvgTimePerFrame at 40; its 8 bytes put bmiHeader at 48, and 40 more
// give 88.
TEST(FormatBlocks, HaveTheirWindowsLayout) {
  struct Layout {
    const char* name;
    size_t actual;
    size_t expected;
  };
  const Layout layouts[] = {
      {"sizeof WAVEFORMATEX", sizeof(WAVEFORMATEX), 18},
      {"sizeof MPEG1WAVEFORMAT", sizeof(MPEG1WAVEFORMAT), 40},
      {"MPEG1WAVEFORMAT.fwHeadLayer", offsetof(MPEG1WAVEFORMAT, fwHeadLayer), 18},
      {"MPEG1WAVEFORMAT.dwPTSHigh", offsetof(MPEG1WAVEFORMAT, dwPTSHigh), 36},
      {"sizeof BITMAPINFOHEADER", sizeof(BITMAPINFOHEADER), 40},
      {"sizeof VIDEOINFOHEADER", sizeof(VIDEOINFOHEADER), 88},
      {"VIDEOINFOHEADER.AvgTimePerFrame", offsetof(VIDEOINFOHEADER, AvgTimePerFrame), 40},
      {"VIDEOINFOHEADER.bmiHeader", offsetof(VIDEOINFOHEADER, bmiHeader), 48},
      {"sizeof VIDEOINFOHEADER2", sizeof(VIDEOINFOHEADER2), 112},
      {"VIDEOINFOHEADER2.dwPictAspectRatioX", offsetof(VIDEOINFOHEADER2, dwPictAspectRatioX), 56},
      {"VIDEOINFOHEADER2.bmiHeader", offsetof(VIDEOINFOHEADER2, bmiHeader), 72},
      {"MPEG1VIDEOINFO.cbSequenceHeader", offsetof(MPEG1VIDEOINFO, cbSequenceHeader), 92},
      {"MPEG1VIDEOINFO.bSequenceHeader", offsetof(MPEG1VIDEOINFO, bSequenceHeader), 96},
      {"MPEG2VIDEOINFO.dwProfile", offsetof(MPEG2VIDEOINFO, dwProfile), 120},
      {"MPEG2VIDEOINFO.dwSequenceHeader", offsetof(MPEG2VIDEOINFO, dwSequenceHeader), 132},
  };
  // The name is printed on failure, since all rows share this one check.
  for (const Layout& layout : layouts) EXPECT_EQ(layout.actual, layout.expected) << layout.name;
}

TEST(MediaTypeGuids, FollowTheFourCcAndWaveFormatFamilies) {
  EXPECT_EQ(MEDIASUBTYPE_RAW_AAC1, PelkoGuidFromFourCC(0xFF));
  EXPECT_EQ(MEDIASUBTYPE_PCM, PelkoGuidFromFourCC(WAVE_FORMAT_PCM));
  // The first character sits in the lowest byte: 0x48 is 'H', 0x32 '2', 0x36 '6' and 0x34 '4'.
  EXPECT_EQ(MEDIASUBTYPE_H264, PelkoGuidFromFourCC(0x34363248));  // 'H264'
  EXPECT_EQ(MEDIATYPE_Video, PelkoGuidFromFourCC(0x73646976));    // 'vids'
}

// Release never deletes, so the object can live on the stack and its count can be read at any
// time.
class CountingUnknown : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  ULONG refs = 1;
};

// The count starts at 1 and original's reference makes it 2. The copy raises it to 3 and its
// destructor returns it to 2; CreateMediaType and DeleteMediaType must likewise balance.
TEST(CMediaTypeTest, CopiesOwnFormatBlocksAndCountPUnk) {
  CountingUnknown unknown;
  CMediaType original(&MEDIATYPE_Audio);
  original.SetSubtype(&MEDIASUBTYPE_PCM);
  original.SetFormatType(&FORMAT_WaveFormatEx);
  // The fields agree: 2 channels of 16 bits are 4 bytes per block, and 48000 blocks make 192000
  // bytes per second.
  WAVEFORMATEX wave{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  ASSERT_TRUE(original.SetFormat(reinterpret_cast<BYTE*>(&wave), sizeof(wave)));
  original.pUnk = &unknown;
  // Assigning pUnk directly takes no reference, so it is added by hand for original's destructor
  // to release.
  unknown.AddRef();
  {
    CMediaType copy(original);
    EXPECT_TRUE(copy == original);
    EXPECT_NE(copy.Format(), original.Format());
    EXPECT_EQ(unknown.refs, 3u);
    reinterpret_cast<WAVEFORMATEX*>(copy.Format())->nChannels = 1;
    EXPECT_FALSE(copy == original);
  }
  EXPECT_EQ(unknown.refs, 2u);

  AM_MEDIA_TYPE* created = CreateMediaType(&original);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->cbFormat, sizeof(WAVEFORMATEX));
  DeleteMediaType(created);
  EXPECT_EQ(unknown.refs, 2u);
}

TEST(CMediaTypeTest, MatchesPartialTypes) {
  CMediaType full = VideoType();
  CMediaType anyVideo(&MEDIATYPE_Video);
  CMediaType audio(&MEDIATYPE_Audio);
  // An empty type names no major type, so it works as a wildcard.
  CMediaType nothing;
  EXPECT_TRUE(full.MatchesPartial(&anyVideo));
  EXPECT_TRUE(full.MatchesPartial(&nothing));
  EXPECT_FALSE(full.MatchesPartial(&audio));
  EXPECT_TRUE(anyVideo.IsPartiallySpecified());
}
