/*
 * Opens audio files held in memory through CMpegSplitterParser and checks which kind of parser
 * results, where the audio starts and ends, and how the bytes are cut into time-stamped packets.
 * The input comes from ffmpeg or from builders that set header bytes by hand. AudioFile ties the
 * steps together: its constructor runs the open, the test checks the result code, and DrainAll
 * then collects packet lengths and times. The MPEG header decoder is also tested on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "parse/audio_file_demux.h"
#include "parse/mpeg_splitter_parser.h"
#include "test_support.h"

namespace {

ByteVector ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return ByteVector(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

ByteVector Encode(const std::string& name, const std::string& options) {
  const std::string path = TempPath(name);
  RunCommand("ffmpeg -v error -y " + options + " " + path);
  return ReadFile(path);
}

// The parser receives pointers to reader, owner and constructed, so it is declared after them and
// destroyed before them. The initial E_FAIL is set before the constructor body runs, so what the
// open writes there is kept. Check it before touching the parser's demuxer.
struct AudioFile {
  explicit AudioFile(ByteVector bytes) : reader(std::move(bytes)) {
    parser = std::make_unique<CMpegSplitterParser>(&owner, &reader, &constructed, 0, 0, false);
  }
  // Every packet the demultiplexer cuts, with its time stamp.
  void DrainAll() {
    DemuxStream* ds = parser->m_demuxer->audio;
    parser->Seek(parser->m_demuxer->startPosition);
    while (DemuxerFillBuffer(parser->m_demuxer, ds)) {
      // The bound turns a demultiplexer that never finishes into a test failure. ASSERT_LT returns
      // from DrainAll alone; the calling test goes on.
      ASSERT_LT(lengths.size(), 100000u) << "no end";
      lengths.push_back(ds->last->length);
      times.push_back(ds->last->pts);
      int length = 0;
      DemuxStreamTakePacket(ds, &length, nullptr);
    }
  }
  long long Bytes() const {
    long long sum = 0;
    for (int n : lengths) sum += n;
    return sum;
  }
  MemoryAsyncReader reader;
  FakeOwner owner;
  HRESULT constructed = E_FAIL;
  std::unique_ptr<CMpegSplitterParser> parser;
  std::vector<int> lengths;
  std::vector<float> times;
};

void Le32(ByteVector& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Tag(ByteVector& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
}

// RIFF/WAVE with a 16-byte "fmt " chunk and the given chunks after it.
ByteVector Wav(uint32_t fmtLength, const ByteVector& chunks, uint32_t byteRate = 176400) {
  ByteVector w;
  Tag(w, "RIFF");
  Le32(w, 0);
  Tag(w, "WAVE");
  Tag(w, "fmt ");
  Le32(w, fmtLength);
  const uint8_t fmt[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, uint8_t(byteRate), uint8_t(byteRate >> 8),
                           uint8_t(byteRate >> 16), uint8_t(byteRate >> 24), 4, 0, 16, 0};
  w.insert(w.end(), fmt, fmt + std::min<uint32_t>(16, fmtLength));
  w.insert(w.end(), chunks.begin(), chunks.end());
  return w;
}

// An MPEG-1 layer III frame, 128 kbit/s at 44.1 kHz: 417 bytes.
ByteVector Mp3Frames(int n) {
  ByteVector out;
  for (int i = 0; i < n; ++i) {
    ByteVector f(417, 0x55);
    f[0] = 0xFF;
    f[1] = 0xFB;
    f[2] = 0x90;
    f[3] = 0x44;
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

TEST(MpegAudioHeader, FrameLengthsAndFormat) {
  struct Case {
    BYTE header[4];
    int length;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x44}, 417},  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz
      {{0xFF, 0xFB, 0x92, 0x44}, 418},  // with padding
      {{0xFF, 0xFD, 0x84, 0xC4}, 384},  // MPEG-1 layer II, 128 kbit/s, 48 kHz
      {{0xFF, 0xFF, 0x10, 0x00}, 32},   // MPEG-1 layer I, 32 kbit/s, 44.1 kHz
      {{0xFF, 0xF3, 0x84, 0x00}, 192},  // MPEG-2 layer III, 64 kbit/s, 24 kHz
      {{0xFF, 0xE3, 0x18, 0x00}, 72},   // MPEG-2.5 layer III, 8 kbit/s, 8 kHz
      {{0xFF, 0xF9, 0x90, 0x44}, -1},   // layer field 0
      {{0xFF, 0xFB, 0x9C, 0x44}, -1},   // sampling-frequency index 3
      {{0xFF, 0xFB, 0x00, 0x44}, -1},   // free format
      {{0xFF, 0xFB, 0xF0, 0x44}, -1},   // bit-rate index 15
      {{0xFF, 0x1B, 0x90, 0x44}, -1},   // no sync
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeMpegAudioHeader(c.header, nullptr), c.length) << std::hex << int(c.header[1]);
  Mpeg1WaveFormat f;
  const BYTE mono[4] = {0xFF, 0xFD, 0x84, 0xCD};  // layer II, mono, original, copyright off, emphasis 1
  ASSERT_EQ(DecodeMpegAudioHeader(mono, &f), 384);
  EXPECT_EQ(f.wfx.wFormatTag, 0x50);
  EXPECT_EQ(f.wfx.nChannels, 1);
  EXPECT_EQ(f.wfx.nSamplesPerSec, 48000u);
  EXPECT_EQ(f.wfx.cbSize, 22);
  EXPECT_EQ(f.fwHeadLayer, 2);
  EXPECT_EQ(f.dwHeadBitrate, 128000u);
  EXPECT_EQ(f.fwHeadMode, 3);
  EXPECT_EQ(f.wHeadEmphasis, 1);
  EXPECT_EQ(f.fwHeadFlags, 16 + 4 + 2);
  EXPECT_STREQ(Id3GenreName(0), "Blues");
  EXPECT_STREQ(Id3GenreName(147), "Synthpop");
  EXPECT_STREQ(Id3GenreName(200), "Unknown");
}

// Files written by ffmpeg demux to their ends with running time stamps.
TEST(AudioFileDemux, FfmpegFilesDemuxToTheEnd) {
  {
    SCOPED_TRACE("wav");
    AudioFile wav(Encode("tone.wav", "-f lavfi -i sine=frequency=440:duration=3 -ac 2 -ar 44100 -c:a pcm_s16le"));
    ASSERT_EQ(wav.constructed, S_OK);
    EXPECT_EQ(wav.parser->Kind(), kParserAudioFile);
    wav.DrainAll();
    EXPECT_EQ(wav.Bytes(), 3 * 176400);
    EXPECT_EQ(wav.times, (std::vector<float>{0, 1, 2}));
  }
  {
    SCOPED_TRACE("flac");
    AudioFile flac(Encode("noise.flac", "-f lavfi -i anoisesrc=duration=3:amplitude=0.5 -ac 2 -ar 44100 -c:a flac"));
    ASSERT_EQ(flac.constructed, S_OK);
    EXPECT_EQ(flac.parser->Kind(), kParserAudioFile);
    flac.DrainAll();
    EXPECT_EQ(flac.Bytes(), (long long)flac.reader.Total() - flac.parser->m_demuxer->startPosition);
    ASSERT_GT(flac.times.size(), 2u);
    for (size_t i = 1; i < flac.times.size(); ++i) EXPECT_GT(flac.times[i], flac.times[i - 1]);
    EXPECT_TRUE(std::isfinite(flac.times.back()));
    EXPECT_LT(flac.times.back(), 3.0f);
    EXPECT_GT(flac.times.back(), 2.0f);
  }
  {
    SCOPED_TRACE("mp3");
    AudioFile mp3(Encode("tone.mp3", "-f lavfi -i sine=frequency=440:duration=3 -ar 44100 -c:a libmp3lame -b:a 128k"));
    ASSERT_EQ(mp3.constructed, S_OK);
    EXPECT_EQ(mp3.parser->Kind(), kParserAudioFile);
    Demuxer* d = mp3.parser->m_demuxer;
    EXPECT_GT(d->startPosition, 10);  // behind the ID3v2 tag
    mp3.DrainAll();
    EXPECT_EQ(mp3.Bytes(), d->endPosition - d->startPosition);
    ASSERT_GT(mp3.times.size(), 100u);
    // A layer III frame carries 1152 samples here, so packet 10 begins at 11520 / 44100 = 0.2612
    // s. The size check above keeps the index in range.
    EXPECT_NEAR(mp3.times[10], 10 * 1152 / 44100.0, 1e-4);
  }
}

TEST(AudioFileDemux, MpegProbeAndTags) {
  // An ID3v2 tag of 257 bytes, then five frames: the stream starts behind the tag.
  ByteVector tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1};
  // Tag sizes hold seven bits per byte, so the bytes 2, 1 mean 2 * 128 + 1 = 257. The ten-byte
  // header is not counted in it, which puts the first frame at 267.
  tagged.insert(tagged.end(), 257, 0);
  const ByteVector frames = Mp3Frames(5);
  tagged.insert(tagged.end(), frames.begin(), frames.end());
  ByteVector v1(128, 0);
  std::memcpy(v1.data(), "TAGTitle", 8);
  v1[97 + 29] = 7;  // track 7
  v1[127] = 200;    // no such genre
  tagged.insert(tagged.end(), v1.begin(), v1.end());
  AudioFile file(tagged);
  ASSERT_EQ(file.constructed, S_OK);
  Demuxer* d = file.parser->m_demuxer;
  EXPECT_EQ(d->startPosition, 267);
  EXPECT_EQ(d->endPosition, LONGLONG(tagged.size()) - 128);
  std::map<std::string, std::string> info;
  for (char** p = d->info; p && *p; p += 2) info[p[0]] = p[1];
  EXPECT_EQ(info["Title"], "Title");
  EXPECT_EQ(info["Track"], "7");
  EXPECT_EQ(info["Genre"], "Unknown");
  file.DrainAll();
  EXPECT_EQ(file.lengths, std::vector<int>(5, 417));

  // Four frames in a row are not enough.
  AudioFile four(Mp3Frames(4));
  EXPECT_EQ(four.constructed, E_FAIL);
}

// WAV headers that end the open instead of walking or reading without end.
TEST(AudioFileDemux, WavHeadersThatFail) {
  ByteVector list;
  Tag(list, "LIST");
  Le32(list, 4);
  Tag(list, "INFO");
  ByteVector huge;
  Tag(huge, "junk");
  // Read as a signed 32-bit number this is -16, which would lead a walk over the chunks backwards;
  // read as unsigned it points far past the file.
  Le32(huge, 0xFFFFFFF0);
  huge.insert(huge.end(), 64, 0);
  ByteVector data;
  Tag(data, "data");
  Le32(data, 8);
  data.insert(data.end(), 8, 0);
  struct Case {
    const char* name;
    ByteVector file;
  } cases[] = {
      {"no data chunk", Wav(16, list)},
      {"chunk longer than the file", Wav(16, Concat({huge, data}))},
      {"fmt chunk too short", Wav(14, data)},
      {"no byte rate", Wav(16, data, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioFile f(c.file);
    // The file may fail outright or be opened as another kind. The result code is tested first, so
    // Kind is not asked after a failed open.
    EXPECT_TRUE(f.constructed == E_FAIL || f.parser->Kind() != kParserAudioFile);
  }
  AudioFile good(Wav(16, Concat({list, data})));
  ASSERT_EQ(good.constructed, S_OK);
  // RIFF header 12, fmt chunk 8 + 16, LIST chunk 12 and data header 8 make 56, the position of the
  // first sample byte.
  EXPECT_EQ(good.parser->m_demuxer->startPosition, 12 + 8 + 16 + 12 + 8);
}

// FLAC without stream information: packets keep time 0 instead of dividing by nothing.
TEST(AudioFileDemux, FlacWithoutStreamInformation) {
  ByteVector flac = {'f', 'L', 'a', 'C', 0x84, 0, 0, 4, 1, 2, 3, 4};
  flac.insert(flac.end(), 200000, 0x5A);
  AudioFile f(flac);
  ASSERT_EQ(f.constructed, S_OK);
  f.DrainAll();
  // The 12 header bytes are delivered too, so the packets cover the file from its first byte.
  EXPECT_EQ(f.Bytes(), 200000 + 12);
  for (float t : f.times) EXPECT_EQ(t, 0.0f);
}

}  // namespace
