/*
 * Checks the stream properties that the parser works out from the data: the AAC wave format, and
 * the H.264 parameter sets with the picture width. Tests open a parser over generated or
 * hand-built transport streams, call AacAdtsToWaveFormat or ReadVideoProperties on a stream
 * header, then inspect that header or the parser's access-unit buffer. Expected values come from
 * ffprobe, from a separate scan of the same bytes, or from fixed numbers. Smaller tests cover the
 * bit reader, the ADTS sync search and the registry, GUID and pin helpers at their edges.
 */
#include <gtest/gtest.h>

#include <regex>

#include "generated_streams.h"
#include "parse/bit_mem_file.h"
#include "parse/splitter_services.h"
#include "registry/registry.h"

namespace {

TEST(BitMemFile, PeekThenReadAndShortReads) {
  const BYTE b[3] = {0xAB, 0xCD, 0xEF};
  CBitMemFile f(b, 3);
  // The peek must leave the position alone, so the same 12 bits come back once more. Two reads of
  // 12 then use up all 24 bits.
  EXPECT_EQ(f.GetBits(12, true), 0xABCu);
  EXPECT_EQ(f.GetBits(12), 0xABCu);
  EXPECT_EQ(f.GetBits(12), 0xDEFu);
  EXPECT_EQ(f.GetBits(8), 0u);  // past the block
  const BYTE lone[3] = {0x00, 0x00, 0xFF};
  EXPECT_EQ(AdtsFindSync(lone, 3), -1);  // a lone 0xFF at the end is no sync
  // An ADTS sync word is twelve one bits, so 0xFF counts only together with a following byte whose
  // upper half is 0xF.
  const BYTE sync[3] = {0x00, 0xFF, 0xF1};
  EXPECT_EQ(AdtsFindSync(sync, 3), 1);
}

// The AAC format of a generated stream against ffprobe (sample rate,
// channels, the AVI format tag and the MP4 AudioSpecificConfig).
TEST(StreamProperties, AacFormatEqualsFfprobe) {
  const GeneratedTs& g = Generated("pts", 6);
  const std::string avi = TempPath("aac.avi"), mp4 = TempPath("aac.mp4");
  // Both remuxes copy the audio without encoding it again. The AVI file supplies the format tag
  // and the MP4 file the AudioSpecificConfig, so two containers are needed to check one wave
  // format.
  RunCommand("ffmpeg -v error -y -i " + g.path + " -map 0:a -c copy -f avi " + avi);
  RunCommand("ffmpeg -v error -y -i " + g.path + " -map 0:a -c copy -f mp4 " + mp4);
  const std::string aviProbe = RunCommand("ffprobe -v error -show_entries stream=codec_tag,sample_rate,channels -of compact " + avi);
  const std::string mp4Probe = RunCommand("ffprobe -v error -show_entries stream=extradata -show_data " + mp4);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(aviProbe, m, std::regex(R"(codec_tag=0x([0-9a-f]+)\|sample_rate=(\d+)\|channels=(\d+))")))
      << aviProbe;
  const int tag = std::stoi(m[1], nullptr, 16), rate = std::stoi(m[2]), channels = std::stoi(m[3]);
  // Takes the first four hex digits of the dump, which are the first two extradata bytes in stream
  // order. That is why the parser's two bytes are joined high byte first below.
  ASSERT_TRUE(std::regex_search(mp4Probe, m, std::regex(R"(00000000: ([0-9a-f]{4}))"))) << mp4Probe;
  const int config = std::stoi(m[1], nullptr, 16);

  OpenedParser p(g.bytes);
  ASSERT_NE(p.demuxer->audio->header, nullptr);
  DemuxStreamFill(p.demuxer->video);  // the parser reads video first; audio queues alongside
  StreamHeader* audio = p.demuxer->audio->header;
  // Finding the sync traces; standard output stays the program's own.
  testing::internal::CaptureStdout();
  const bool converted = p.parser->AacAdtsToWaveFormat(audio);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(converted);
  const WAVEFORMATEX* wf = audio->waveFormat;
  EXPECT_EQ(wf->wFormatTag, tag);
  EXPECT_EQ(int(wf->nSamplesPerSec), rate);
  EXPECT_EQ(wf->nChannels, channels);
  ASSERT_EQ(wf->cbSize, 2);
  // The two config bytes counted by cbSize lie directly behind the structure.
  const BYTE* asc = reinterpret_cast<const BYTE*>(wf + 1);
  EXPECT_EQ(asc[0] << 8 | asc[1], config);
  // The product is formed before the shift, which divides it by 2048.
  EXPECT_EQ(wf->nAvgBytesPerSec, DWORD(wf->nBlockAlign) * wf->nSamplesPerSec >> 11);
}

TEST(StreamProperties, LiveInputWithoutAudioYetGetsTheDefaultFormat) {
  OpenedParser p(NullPackets(20), true, true);
  StreamHeader* audio = p.demuxer->audio->header;
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(p.parser->AacAdtsToWaveFormat(audio));
  EXPECT_EQ(audio->waveFormat->nSamplesPerSec, 24000u);
  EXPECT_EQ(audio->waveFormat->nChannels, 2);
  // 300 * 24000 = 7200000, and 7200000 / 2048 is 3515 after rounding down.
  EXPECT_EQ(audio->waveFormat->nAvgBytesPerSec, 3515u);
  EXPECT_EQ(audio->waveFormat->nBlockAlign, 300);
  EXPECT_TRUE(p.parser->ReadVideoProperties(p.demuxer->video->header));  // live: nothing read
}

TEST(StreamProperties, VideoPropertiesKeepEveryByteOfTheParameterSets) {
  // NAL units behind three-byte start codes: the reader must not drop
  // the last byte of a unit when it meets the next start code.
  const ByteVector sps = {0x67, 0x42, 0xC0, 0x0D, 0xDA, 0x05, 0x07, 0xEC, 0x04, 0x40, 0x00, 0x00, 0x03, 0x00, 0x40,
                          0x00, 0x00, 0x0F, 0x03, 0xC5, 0x0A, 0xA8};
  const ByteVector pps = {0x68, 0xCE, 0x0F, 0xC8};
  // The access unit opens with a delimiter behind a four-byte start code. It is absent from the
  // expected buffer, which holds just the two parameter sets.
  ByteVector au = {0, 0, 0, 1, 0x09, 0xF0};
  for (const ByteVector* unit : {&sps, &pps}) {
    au.insert(au.end(), {0, 0, 1});
    au.insert(au.end(), unit->begin(), unit->end());
  }
  // The slice's start code is what ends the PPS, so a reader that cuts one byte too early would
  // lose the 0xC8.
  au.insert(au.end(), {0, 0, 1, 0x65, 0x88, 0x84, 0x21});
  ByteVector pes = PesBytes(0xE0, 90000, au, false);
  // The PES packets carry length 0, so the first one is ended by the start of the second on the
  // same PID.
  ByteVector stream = Concat({Concat(PacketizeSection(0, PatSection({{1, 0x1FC8}}))),
                              Concat(PacketizeSection(0x1FC8, PmtSection(1, 0, {{0x1B, 0x1081, {}}, {0x0F, 0x1083, {}}}))),
                              Concat(PacketizePes(0x1081, pes)), Concat(PacketizePes(0x1081, PesBytes(0xE0, 96000, au, false))),
                              NullPackets(20)});
  OpenedParser p(stream);
  StreamHeader* video = p.demuxer->video->header;
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(p.parser->ReadVideoProperties(video));
  // The width is coded in the SPS as 19, macroblocks less one: (19 + 1) * 16 = 320.
  EXPECT_EQ(video->width, 320);
  // Units are stored one after another with three-byte start codes. The 0x03 emulation prevention
  // byte inside the SPS stays in place.
  ByteVector expected = {0, 0, 1};
  expected.insert(expected.end(), sps.begin(), sps.end());
  expected.insert(expected.end(), {0, 0, 1});
  expected.insert(expected.end(), pps.begin(), pps.end());
  EXPECT_EQ(ByteVector(p.parser->m_accessUnit, p.parser->m_accessUnit + p.parser->m_accessUnitFill), expected);
}

// The parameter sets of the first access unit, as the generator wrote them
// and as the start-code reader collects them.
std::vector<ByteVector> Units(const ByteVector& es, std::initializer_list<int> types) {
  // Returned units begin at their header byte, without the start code, so lists from streams with
  // three-byte and four-byte codes can be compared directly.
  std::vector<ByteVector> units;
  for (size_t i = 0; i + 3 < es.size(); ++i) {
    if (!(es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1)) continue;
    size_t end = i + 3;
    while (end + 2 < es.size() && !(es[end] == 0 && es[end + 1] == 0 && es[end + 2] == 1)) ++end;
    // With no further start code, the unit runs to the end of the data.
    if (end + 2 >= es.size()) end = es.size();
    else if (es[end - 1] == 0) --end;  // a four-byte start code's zero_byte
    for (int t : types)
      if ((es[i + 3] & 0x1F) == t) units.emplace_back(es.begin() + long(i + 3), es.begin() + long(end));
    // The loop's increment brings i to the unit's end, where the next start code or its leading
    // zero lies.
    i = end - 1;
  }
  return units;
}

TEST(StreamProperties, GeneratedParameterSetsArriveWhole) {
  const GeneratedTs& g = Generated("pts", 6);
  ByteVector es;
  bool started = false;
  for (size_t pos = 0; pos + 188 <= g.bytes.size(); pos += 188) {
    const uint8_t* p = g.bytes.data() + pos;
    if ((((p[1] & 0x1F) << 8) | p[2]) != 0x1081) continue;
    // Collects one PES packet: packets before the first unit start are skipped, and the second
    // unit start ends the loop.
    if ((p[1] & 0x40) && started) break;
    started |= bool(p[1] & 0x40);
    if (!started) continue;
    // An adaptation field takes its length byte plus p[4] bytes. If it fills the packet, p[4] is
    // 183 and the offset is 188, so nothing is appended.
    const int offset = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
    es.insert(es.end(), p + offset, p + 188);
  }
  // Nine fixed bytes plus the header data length in byte 8; with a PTS alone that is 9 + 5 = 14.
  es.erase(es.begin(), es.begin() + 9 + es[8]);  // the PES header
  OpenedParser p(g.bytes);
  ASSERT_TRUE(p.parser->ReadVideoProperties(p.demuxer->video->header));
  const ByteVector collected(p.parser->m_accessUnit, p.parser->m_accessUnit + p.parser->m_accessUnitFill);
  const std::vector<ByteVector> expected = Units(es, {7, 8});
  ASSERT_EQ(expected.size(), 2u);
  // The collected buffer goes through the same splitter, so the start code sizes don't matter,
  // only the units and their order.
  EXPECT_EQ(Units(collected, {7, 8}), expected);
}

TEST(StreamProperties, RegistryStringIsTerminatedWhateverIsStored) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Eight characters without the NUL, so 16 bytes are stored below and the reader has to terminate
  // the string itself.
  const WCHAR dir[] = u"C:\\Pelko";
  // Stored without its terminating NUL.
  RegSetValueExW(key, u"Install_Dir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir), DWORD(8 * sizeof(WCHAR)));
  std::u16string full(200, u'x');
  RegSetValueExW(key, u"Long", 0, REG_SZ, reinterpret_cast<const BYTE*>(full.c_str()), DWORD(full.size() * 2));
  RegCloseKey(key);
  EXPECT_TRUE(ReadRegistryString(u"Install_Dir") == CString(u"C:\\Pelko"));
  // A missing value and an oversized one (400 bytes here) both read as an empty string.
  EXPECT_EQ(ReadRegistryString(u"Missing").GetLength(), 0);
  EXPECT_EQ(ReadRegistryString(u"Long").GetLength(), 0);  // larger than the 256-byte buffer
  EXPECT_EQ(GuidFromText("{63108C3D-A3E8-420B-8BFA-849C8FEDF852}").Data1, 0x63108C3Du);
  EXPECT_TRUE(GuidFromText("nonsense") == GUID_NULL);
  EXPECT_EQ(FirstPinOfDirection(nullptr, PINDIR_OUTPUT), nullptr);
  EXPECT_EQ(PinOwnerFilter(nullptr), nullptr);
}

}  // namespace
