/*
 * Checks how broadcast dates, event information and the broadcast clock travel from section bytes
 * to the splitter's owner and packets. Date and time decoding is tested directly. EitFixture
 * packetizes hand-built sections, feeds them to TsParseEit and reads the events that FakeOwner
 * records; its TsDemuxer lives through a test, so earlier versions affect later sections. The last
 * two tests run a generated stream through the parser and compare events and packet times with the
 * generator's truth values, or check that stored input carries no times.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "generated_streams.h"
#include "parse/splitter_events.h"

namespace {

TEST(BroadcastDate, MjdAgreesWithTheCivilCalendarFrom1900To2100) {
  using namespace std::chrono;
  const sys_days mjdEpoch = year{1858} / November / 17;
  const sys_days first = year{1900} / January / 1, last = year{2100} / December / 31;
  for (sys_days d = first; d <= last; d += days{1}) {
    const int mjd = int((d - mjdEpoch).count());
    int y = 0, m = 0, day = 0;
    // Two bytes reach 65535; later days go to MjdDayToDate as a plain number, so the calendar
    // arithmetic is checked past the field's limit.
    if (mjd <= 0xFFFF) {  // what 16 bits carry: up to 2038-04-22
      const BYTE bytes[2] = {BYTE(mjd >> 8), BYTE(mjd)};
      ASSERT_EQ(MjdToDate(bytes, &y, &m, &day), 0);
    } else {
      MjdDayToDate(mjd, &y, &m, &day);
    }
    const year_month_day ymd(d);
    ASSERT_EQ(y, int(ymd.year())) << mjd;
    ASSERT_EQ(m, int(unsigned(ymd.month()))) << mjd;
    ASSERT_EQ(day, int(unsigned(ymd.day()))) << mjd;
  }
  // 0xC079 is 49273, the day number of 13 October 1993. EitSection uses the same two bytes.
  const BYTE known[2] = {0xC0, 0x79};
  int y, m, d;
  MjdToDate(known, &y, &m, &d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19931013);
  EXPECT_EQ(MjdToDate(nullptr, &y, &m, &d), -1);
}

TEST(BroadcastDate, BcdTimes) {
  const BYTE t[3] = {0x12, 0x45, 0x00}, undefined[3] = {0xFF, 0xFF, 0xFF};
  int h, m, s;
  BcdToTime(t, &h, &m, &s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 124500);
  BcdToTime(undefined, &h, &m, &s);
  // A half byte counts as a digit even above 9: 0xFF gives 15 * 10 + 15 = 165, which is how an
  // undefined time shows.
  EXPECT_EQ(h, 165);
  EXPECT_EQ(m, 165);
  EXPECT_EQ(s, 165);
  EXPECT_EQ(BcdToTime(nullptr, &h, &m, &s), -1);
}

ByteVector ShortEvent(const std::string& name, const std::string& text) {
  // The length byte counts three language bytes, two length bytes and both strings, so the strings
  // together may have at most 250 bytes. The name length sits at index 5 and the text length
  // behind the name, at 6 + name size.
  ByteVector d = {0x4D, uint8_t(5 + name.size() + text.size()), 'j', 'p', 'n', uint8_t(name.size())};
  d.insert(d.end(), name.begin(), name.end());
  d.push_back(uint8_t(text.size()));
  d.insert(d.end(), text.begin(), text.end());
  return d;
}

ByteVector EitSection(int sectionNumber, int version, const std::vector<ByteVector>& descriptors,
                      const ByteVector& duration = {0x01, 0x30, 0x00}) {
  ByteVector body = {0x06, 0x00, uint8_t(0xC1 | (version << 1)), uint8_t(sectionNumber), 0x01, 0x7F, 0xE0,
                     0x7F, 0xE0, 0x01, 0x4E};
  ByteVector loop = Concat(descriptors);
  ByteVector event = {0x12, uint8_t(sectionNumber), 0xC0, 0x79, 0x12, 0x45, 0x00};
  event.insert(event.end(), duration.begin(), duration.end());
  // The loop length has 12 bits and shares this byte with the 0x80, so the descriptors must stay
  // under 4096 bytes.
  event.push_back(uint8_t(0x80 | (loop.size() >> 8)));
  event.push_back(uint8_t(loop.size()));
  event.insert(event.end(), loop.begin(), loop.end());
  body.insert(body.end(), event.begin(), event.end());
  return Section(0x4E, body);
}

struct EitFixture : ::testing::Test {
  MemoryAsyncReader reader{ByteVector(10, 0)};
  FakeOwner owner;
  HRESULT hr = S_OK;
  CSplitterParserBase parser{&owner, &reader, &hr, 0, 0, true};
  TsDemuxer ts;
  // Each packet's four-byte header is skipped and the 184 bytes behind it are passed on; bit 0x40
  // of the second byte tells the parser that a section starts there.
  void Feed(const ByteVector& section) {
    for (const ByteVector& packet : PacketizeSection(0x27, section))
      TsParseEit(&parser, &ts, packet[1] & 0x40, packet.data() + 4, 184);
  }
  std::vector<DWORD> Indexes() {
    std::vector<DWORD> out;
    for (const RecordedEvent& e : owner.events) {
      DWORD v = 0;
      memcpy(&v, e.param1.data(), 4);
      out.push_back(v);
    }
    return out;
  }
};

TEST_F(EitFixture, VersionsAndSectionNumbersAnnounceEachEventOnce) {
  Feed(EitSection(0, 3, {ShortEvent("now", "a")}));
  Feed(EitSection(1, 3, {ShortEvent("next", "b")}));
  EXPECT_EQ(Indexes(), (std::vector<DWORD>{0, 1}));
  // The same version again adds no events; version 4 below announces both sections anew.
  Feed(EitSection(0, 3, {ShortEvent("now", "a")}));
  Feed(EitSection(1, 3, {ShortEvent("next", "b")}));
  EXPECT_EQ(owner.events.size(), 2u);
  Feed(EitSection(0, 4, {ShortEvent("now", "a")}));
  Feed(EitSection(1, 4, {ShortEvent("next", "b")}));
  EXPECT_EQ(Indexes(), (std::vector<DWORD>{0, 1, 0, 1}));
  // Section number 0xFF lies beyond the last section number 1 and announces nothing, even with a
  // new version.
  Feed(EitSection(0xFF, 5, {ShortEvent("x", "y")}));
  EXPECT_EQ(owner.events.size(), 4u);
  for (const RecordedEvent& e : owner.events) EXPECT_EQ(e.code, EC_EPG_EVENT);
}

TEST_F(EitFixture, EpgEventDataLayout) {
  // Two descriptors in section 1 produce two events, with indexes 1 and 2.
  Feed(EitSection(1, 0, {ShortEvent("0123456789", ""), ShortEvent("n", "text")}, {0xFF, 0xFF, 0xFF}));
  ASSERT_EQ(owner.events.size(), 2u);
  EXPECT_EQ(Indexes(), (std::vector<DWORD>{1, 2}));
  const ByteVector& e = owner.events[0].param2;
  // A blob is 20 fixed bytes, the name, a zero, the text and a zero: 10 + 0 + 22 = 32 here, 1 + 4
  // + 22 = 27 for the second.
  ASSERT_EQ(e.size(), 32u);
  EXPECT_EQ(e[0] | e[1] << 8, 32);
  EXPECT_EQ(e[2] | e[3] << 8, 1993);
  EXPECT_EQ(e[4], 10);
  EXPECT_EQ(e[5], 13);
  EXPECT_EQ(e[6], 12);
  EXPECT_EQ(e[7], 45);
  EXPECT_EQ(e[8], 0);
  EXPECT_EQ(e[9], 165);  // an undefined duration
  EXPECT_EQ(std::string(e.begin() + 12, e.begin() + 15), "jpn");
  EXPECT_EQ(e[16] | e[17] << 8, 10);
  EXPECT_EQ(e[18] | e[19] << 8, 0);
  EXPECT_EQ(std::string(e.begin() + 20, e.begin() + 30), "0123456789");
  EXPECT_EQ(e[30], 0);
  EXPECT_EQ(e[31], 0);
  const ByteVector& f = owner.events[1].param2;
  ASSERT_EQ(f.size(), 27u);
  EXPECT_EQ(std::string(f.begin() + 22, f.begin() + 26), "text");
}

TEST_F(EitFixture, NameAndTextLengthsAreCutToTheDescriptor) {
  ByteVector lying = ShortEvent("abc", "de");
  lying[5] = 200;  // name length far beyond the descriptor
  Feed(EitSection(0, 1, {lying}));
  ByteVector lyingText = ShortEvent("abc", "de");
  // Index 9 is the text length: six bytes ahead of the name plus its three letters.
  lyingText[9] = 250;
  Feed(EitSection(1, 1, {lyingText}));
  ASSERT_EQ(owner.events.size(), 2u);
  for (const RecordedEvent& e : owner.events) {
    const int n = e.param2[16] | e.param2[17] << 8, t = e.param2[18] | e.param2[19] << 8;
    EXPECT_EQ(int(e.param2.size()), n + t + 22);
    EXPECT_LE(n + t, 5);
  }
}

// EC_EPG_EVENT blobs and TOT times of a generated stream, live mode.
TEST(EitTot, GeneratedStreamMatchesTheTruth) {
  const GeneratedTs& g = Generated("live", 12);
  OpenedParser p(g.bytes, true, true);
  ASSERT_EQ(p.packetSize, 188);
  // Draining runs the parser over the input, which also fills owner.events, so it has to come
  // before the event checks.
  std::vector<QueuedPacket> audio = DrainStream(p, p.demuxer->audio);

  // EIT present (0) and following (1).
  std::map<DWORD, ByteVector> blobs;
  for (const RecordedEvent& e : p.owner.events) {
    ASSERT_EQ(e.code, EC_EPG_EVENT);
    DWORD index;
    memcpy(&index, e.param1.data(), 4);
    // emplace keeps the first blob of an index; a repeated announcement doesn't replace it.
    blobs.emplace(index, e.param2);
  }
  ASSERT_EQ(blobs.size(), 2u);
  for (DWORD i = 0; i < 2; ++i) {
    const std::string key = "eit." + std::to_string(i);
    auto hex = [](const std::string& h) {
      ByteVector b;
      for (size_t k = 0; k + 1 < h.size(); k += 2) b.push_back(uint8_t(std::stoi(h.substr(k, 2), nullptr, 16)));
      return b;
    };
    const ByteVector title = hex(g.truth.Get(key + ".title_hex")), text = hex(g.truth.Get(key + ".text_hex"));
    int year, month, day, hour, minute, second;
    ASSERT_EQ(sscanf(g.truth.Get(key + ".start").c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                     &second),
              6);
    const int duration = std::stoi(g.truth.Get(key + ".duration_seconds"));
    ByteVector expected(title.size() + text.size() + 22, 0);
    expected[0] = uint8_t(expected.size());
    expected[1] = uint8_t(expected.size() >> 8);
    expected[2] = uint8_t(year);
    expected[3] = uint8_t(year >> 8);
    expected[4] = uint8_t(month);
    expected[5] = uint8_t(day);
    expected[6] = uint8_t(hour);
    expected[7] = uint8_t(minute);
    expected[8] = uint8_t(second);
    expected[9] = uint8_t(duration / 3600);
    expected[10] = uint8_t(duration / 60 % 60);
    expected[11] = uint8_t(duration % 60);
    expected[12] = 'j';
    expected[13] = 'p';
    expected[14] = 'n';
    // The high bytes at 17 and 19 stay zero, so this comparison holds for strings under 256 bytes.
    expected[16] = uint8_t(title.size());
    expected[18] = uint8_t(text.size());
    std::copy(title.begin(), title.end(), expected.begin() + 20);
    std::copy(text.begin(), text.end(), expected.begin() + 21 + long(title.size()));
    EXPECT_EQ(blobs[i], expected) << key;
  }

  // Each TOT rides on the first audio PES start after it.
  std::vector<std::string> times;
  for (const QueuedPacket& q : audio) {
    if (!q.broadcastTime) continue;
    char text[40];
    snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", q.time.wYear, q.time.wMonth, q.time.wDay,
             q.time.wHour, q.time.wMinute, q.time.wSecond);
    times.push_back(text);
  }
  const int totCount = std::stoi(g.truth.Get("tot.count"));
  ASSERT_GE(int(times.size()), totCount - 1);  // the input's last bytes stay unread on live input
  // Times are matched by order, so a missing TOT is tolerated at the end but not in between.
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], g.truth.Get("tot." + std::to_string(i) + ".time"));
}

TEST(EitTot, StoredInputHasNoBroadcastTime) {
  const GeneratedTs& g = Generated("live", 12);
  OpenedParser p(g.bytes);
  for (const QueuedPacket& q : DrainStream(p, p.demuxer->audio)) EXPECT_FALSE(q.broadcastTime);
}

}  // namespace
