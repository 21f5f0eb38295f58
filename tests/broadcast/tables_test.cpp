// PAT, PMT, NIT, EIT and TOT of generated streams against their truth files; ARIB strings are
// decoded with libaribb24.
#include <gtest/gtest.h>

#include <cstdio>

#include "aribb24_oracle.h"
#include "test_support.h"
#include "ts_scan.h"

using namespace broadcasttest;

namespace {

// Besides the PIDs of the tables checked here, the list holds 0x0027, on which the
// present/following EIT is sent a second time.
const std::set<uint16_t> kSectionPids{0x0000, 0x0010, 0x0012, 0x0014, 0x0027, 0x1FC8, 0x1FC9};

int64_t TruthNumber(const broadcast::TruthFile& t, const std::string& key) { return std::stoll(t.Get(key), nullptr, 0); }

// Big-endian read. Callers mask off the flag bits that share these bytes: 0x1FFF leaves a 13-bit
// PID, 0x0FFF a 12-bit length.
unsigned U16(const tsscan::Bytes& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

std::string Hex(const tsscan::Bytes& b, size_t from, size_t n) {
  std::string s;
  char buf[3];
  for (size_t i = from; i < from + n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", b[i]);
    s += buf;
  }
  return s;
}

struct Descriptor {
  uint8_t tag;
  tsscan::Bytes body;
};

// Splits a descriptor loop of `length` bytes into tag and body. The bytes 52 01 81 give tag 0x52
// with the body 81 and move on by three. Bodies are copies, so they do not depend on `b`
// afterwards; each length byte must stay within `b`.
std::vector<Descriptor> Descriptors(const tsscan::Bytes& b, size_t from, size_t length) {
  std::vector<Descriptor> out;
  for (size_t at = from; at + 2 <= from + length;) {
    size_t n = b[at + 1];
    out.push_back({b[at], tsscan::Bytes(b.begin() + at + 2, b.begin() + at + 2 + n)});
    at += 2 + n;
  }
  return out;
}

// Returns the first descriptor with the tag or nullptr. The pointer leads into `ds`, which is why
// callers keep the vector in a variable of its own.
const Descriptor* Find(const std::vector<Descriptor>& ds, uint8_t tag) {
  for (const auto& d : ds)
    if (d.tag == tag) return &d;
  return nullptr;
}

// The pointers lead into scan.sections, so the Scan has to outlive the result.
std::vector<const tsscan::Section*> Tables(const tsscan::Scan& scan, uint8_t tableId) {
  std::vector<const tsscan::Section*> out;
  for (const auto& s : scan.sections)
    if (s.tableId() == tableId) out.push_back(&s);
  return out;
}

// Printing a BCD byte as hexadecimal shows its decimal digits: 0x45 becomes "45".
std::string Bcd(uint8_t b) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02x", b);
  return buf;
}

// MJD + BCD as "YYYY-MM-DD HH:MM:SS", by the conversion of ETSI EN 300 468 Annex C.
std::string MjdBcdText(const tsscan::Bytes& b, size_t at) {
  // For MJD 51544, y is 99, m is 14 and d is 1.
  const int mjd = static_cast<int>(U16(b, at));
  int y = static_cast<int>((mjd - 15078.2) / 365.25);
  int m = static_cast<int>((mjd - 14956.1 - static_cast<int>(y * 365.25)) / 30.6001);
  int d = mjd - 14956 - static_cast<int>(y * 365.25) - static_cast<int>(m * 30.6001);
  // The formula counts January and February as months 13 and 14 of the year before, plus one in m.
  // k moves them over: y 99 and m 14 become year 2000, month 1.
  int k = (m == 14 || m == 15) ? 1 : 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d ", 1900 + y + k, m - 1 - k * 12, d);
  return buf + Bcd(b[at + 2]) + ":" + Bcd(b[at + 3]) + ":" + Bcd(b[at + 4]);
}

int BcdSeconds(const tsscan::Bytes& b, size_t at) {
  // One decimal digit per half byte: 0x45 is 4 * 10 + 5.
  auto v = [&](uint8_t x) { return (x >> 4) * 10 + (x & 15); };
  return v(b[at]) * 3600 + v(b[at + 1]) * 60 + v(b[at + 2]);
}

// Framing is fixed here, so the streams of these tests must have 188-byte packets and no garbage
// in front.
tsscan::Scan ScanOf(const Written& w) { return tsscan::ScanStream(w.stream.bytes, 188, 0, kSectionPids); }

}  // namespace

TEST(Tables, PatAndPmtDescribeTheOneSegmentService) {
  Written w = Generate("pat-pmt.ts", ShortOptions());
  const auto& t = w.stream.truth;
  tsscan::Scan scan = ScanOf(w);
  auto pats = Tables(scan, 0x00);
  ASSERT_GE(pats.size(), 30u) << "every 100 ms";
  const auto& pat = pats.front()->bytes;
  EXPECT_EQ(U16(pat, 3), TruthNumber(t, "transport_stream_id"));
  // Eight header bytes, two entries of four bytes and the CRC. The fixed offsets below rely on
  // this size: the entry for programme 0 points to the NIT, the next one to the service's PMT.
  ASSERT_EQ(pat.size(), 8u + 2 * 4 + 4);
  EXPECT_EQ(U16(pat, 8), 0u);
  EXPECT_EQ(U16(pat, 10) & 0x1FFF, 0x0010u);
  EXPECT_EQ(U16(pat, 12), TruthNumber(t, "service_id"));
  EXPECT_EQ(U16(pat, 14) & 0x1FFF, TruthNumber(t, "pmt_pid"));

  auto pmts = Tables(scan, 0x02);
  ASSERT_GE(pmts.size(), 30u);
  const auto& pmt = pmts.front()->bytes;
  EXPECT_EQ(pmts.front()->pid, TruthNumber(t, "pmt_pid"));
  EXPECT_EQ(U16(pmt, 3), TruthNumber(t, "service_id"));
  EXPECT_EQ(U16(pmt, 8) & 0x1FFF, TruthNumber(t, "pcr_pid"));
  std::map<unsigned, std::pair<int, std::vector<Descriptor>>> streams;  // PID -> type, descriptors
  // The stream loop starts behind the programme descriptors, whose length is in bytes 10 and 11.
  size_t at = 12 + (U16(pmt, 10) & 0x0FFF);
  // The last four bytes are the CRC and no stream entry. Each entry has five fixed bytes, then as
  // many descriptor bytes as it states.
  while (at + 5 <= pmt.size() - 4) {
    size_t infoLength = U16(pmt, at + 3) & 0x0FFF;
    streams[U16(pmt, at + 1) & 0x1FFF] = {pmt[at], Descriptors(pmt, at + 5, infoLength)};
    at += 5 + infoLength;
  }
  // The map is keyed by PID, so a size of three also means that the PIDs differ.
  ASSERT_EQ(streams.size(), 3u);
  for (const char* kind : {"video", "audio", "caption"}) {
    const std::string key = std::string("stream.") + kind;
    auto s = streams.find(static_cast<unsigned>(TruthNumber(t, key + ".pid")));
    ASSERT_NE(s, streams.end()) << kind;
    EXPECT_EQ(s->second.first, TruthNumber(t, key + ".type")) << kind;
    EXPECT_NE(Find(s->second.second, 0x52), nullptr) << kind << " has a stream identifier descriptor";
  }
  const auto& caption = streams[static_cast<unsigned>(TruthNumber(t, "stream.caption.pid"))].second;
  const Descriptor* dataComponent = Find(caption, 0xFD);
  ASSERT_NE(dataComponent, nullptr);
  EXPECT_EQ(U16(dataComponent->body, 0), 0x0008u) << "ARIB caption coding";
}

TEST(Tables, NitNamesTheStationForTheScan) {
  // Repeats the checks for three stations; one second of stream is enough to hold the two NITs
  // asked for.
  for (int station = 0; station < 3; ++station) {
    broadcast::StreamOptions o = ShortOptions();
    o.durationSeconds = 1;
    Written w = Generate("nit.ts", o, station);
    const auto& t = w.stream.truth;
    tsscan::Scan scan = ScanOf(w);
    auto nits = Tables(scan, 0x40);
    ASSERT_GE(nits.size(), 2u);
    const auto& nit = nits.front()->bytes;
    EXPECT_EQ(U16(nit, 3), TruthNumber(t, "network_id"));
    size_t networkLength = U16(nit, 8) & 0x0FFF;
    auto networkDescriptors = Descriptors(nit, 10, networkLength);
    const Descriptor* name = Find(networkDescriptors, 0x40);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Hex(name->body, 0, name->body.size()), t.Get("nit.network_name_hex"));
    // Both sides are folded, so full-width and ASCII spellings of the same letters compare equal;
    // the hex comparison above still pins the exact bytes.
    EXPECT_EQ(FoldFullWidthAscii(aribb24oracle::DecodeSiText(name->body)), FoldFullWidthAscii(t.Get("nit.network_name")));

    // Skips the two-byte loop length to reach the first transport stream entry: IDs at +0 and +2,
    // descriptor length at +4, descriptors at +6.
    size_t entry = 10 + networkLength + 2;
    EXPECT_EQ(U16(nit, entry), TruthNumber(t, "transport_stream_id"));
    auto ds = Descriptors(nit, entry + 6, U16(nit, entry + 4) & 0x0FFF);
    const Descriptor* tsInfo = Find(ds, 0xCD);
    ASSERT_NE(tsInfo, nullptr);
    EXPECT_EQ(tsInfo->body[0], TruthNumber(t, "nit.remote_key"));
    // The name length is the upper six bits of this byte: 0x32 means 12 bytes.
    size_t nameLength = tsInfo->body[1] >> 2;
    tsscan::Bytes tsName(tsInfo->body.begin() + 2, tsInfo->body.begin() + 2 + nameLength);
    EXPECT_EQ(Hex(tsName, 0, tsName.size()), t.Get("nit.ts_name_hex"));
    // libaribb24 writes alphanumerics in their full-width forms; receivers of this system decode ASCII.
    EXPECT_EQ(FoldFullWidthAscii(aribb24oracle::DecodeSiText(tsName)), t.Get("nit.ts_name"));
    const Descriptor* services = Find(ds, 0x41);
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(U16(services->body, 0), TruthNumber(t, "service_id"));
    EXPECT_EQ(0x1FC8 + (U16(services->body, 0) & 7), TruthNumber(t, "pmt_pid")) << "the PMT PID the splitter derives";
    const Descriptor* delivery = Find(ds, 0xFA);
    ASSERT_NE(delivery, nullptr);
    // Adding 500 rounds to the nearest unit: 557143 kHz gives 3900501 / 1000 = 3900.
    EXPECT_EQ(U16(delivery->body, 2), (TruthNumber(t, "nit.frequency_khz") * 7 + 500) / 1000) << "in 1/7 MHz";
    EXPECT_EQ(TruthNumber(t, "nit.frequency_khz"), 6000 * TruthNumber(t, "nit.uhf_channel") + 395143);
  }
}

// Walks through every present/following section and picks the truth entry from its section number
// and from whether it was sent before or after the version change at 2 s.
TEST(Tables, EitPresentFollowingCarriesTheProgrammes) {
  broadcast::StreamOptions o = ShortOptions();
  o.eitVersionChangeAt = 2;
  Written w = Generate("eit.ts", o);
  const auto& t = w.stream.truth;
  tsscan::Scan scan = ScanOf(w);
  const int64_t pps = TruthNumber(t, "packets_per_second");
  std::set<uint16_t> pids;
  for (const tsscan::Section* s : Tables(scan, 0x4E)) {
    const auto& b = s->bytes;
    pids.insert(s->pid);
    EXPECT_EQ(U16(b, 3), TruthNumber(t, "service_id"));
    const int version = (b[5] >> 1) & 0x1F;
    const bool changed = static_cast<int64_t>(s->packet) >= 2 * pps;
    EXPECT_EQ(version, changed ? 1 : 0) << "section at packet " << s->packet;
    const int section = b[6];
    ASSERT_LE(section, 1);
    // After the change the programmes move up by one: section 0 then carries eit.1, which was the
    // following programme before, and section 1 carries eit.2.
    const std::string key = "eit." + std::to_string(section + (changed ? 1 : 0));
    // Room for the 14 header bytes, the 12 fixed bytes of one event and the CRC, so that the
    // offsets below exist.
    ASSERT_GT(b.size(), 14u + 4 + 12);
    EXPECT_EQ(U16(b, 14), TruthNumber(t, key + ".event_id"));
    EXPECT_EQ(MjdBcdText(b, 16), t.Get(key + ".start"));
    EXPECT_EQ(BcdSeconds(b, 21), TruthNumber(t, key + ".duration_seconds"));
    auto ds = Descriptors(b, 26, U16(b, 24) & 0x0FFF);
    const Descriptor* shortEvent = Find(ds, 0x4D);
    ASSERT_NE(shortEvent, nullptr);
    const auto& e = shortEvent->body;
    EXPECT_EQ(std::string(e.begin(), e.begin() + 3), "jpn");
    // Title and text each have a length byte in front. With a title of 10 bytes, the text length
    // is at e[14] and the text starts at e[15].
    size_t titleLength = e[3];
    tsscan::Bytes title(e.begin() + 4, e.begin() + 4 + titleLength);
    tsscan::Bytes text(e.begin() + 5 + titleLength, e.begin() + 5 + titleLength + e[4 + titleLength]);
    // The hex values check the coding byte for byte, and the decoded strings below check that
    // another decoder reads the same words.
    EXPECT_EQ(Hex(title, 0, title.size()), t.Get(key + ".title_hex"));
    EXPECT_EQ(Hex(text, 0, text.size()), t.Get(key + ".text_hex"));
    EXPECT_EQ(FoldFullWidthAscii(aribb24oracle::DecodeSiText(title)), FoldFullWidthAscii(t.Get(key + ".title")));
    EXPECT_EQ(FoldFullWidthAscii(aribb24oracle::DecodeSiText(text)), FoldFullWidthAscii(t.Get(key + ".text")));
  }
  // Collected over all sections, so the test fails if either PID carries no present/following EIT
  // or if a third one does.
  EXPECT_EQ(pids, (std::set<uint16_t>{0x0012, 0x0027}));
}

TEST(Tables, TotGivesTheBroadcastClock) {
  broadcast::StreamOptions o = ShortOptions();
  o.durationSeconds = 11;
  Written w = Generate("tot.ts", o);
  const auto& t = w.stream.truth;
  tsscan::Scan scan = ScanOf(w);
  auto tots = Tables(scan, 0x73);
  // The count is asserted first because the loop index builds the truth keys, and a surplus table
  // would have no entry there.
  ASSERT_EQ(static_cast<int64_t>(tots.size()), TruthNumber(t, "tot.count"));
  const int64_t pps = TruthNumber(t, "packets_per_second");
  for (size_t i = 0; i < tots.size(); ++i) {
    const auto& b = tots[i]->bytes;
    const std::string key = "tot." + std::to_string(i);
    // A TOT has no version or section number fields: the time follows at byte 3, the descriptor
    // length at 8 and the descriptors at 10.
    EXPECT_EQ(MjdBcdText(b, 3), t.Get(key + ".time"));
    // The packet number over the packet rate is the sending time in seconds, which may differ from
    // the stated offset by up to 0.1 s.
    EXPECT_NEAR(static_cast<double>(tots[i]->packet) / pps, static_cast<double>(TruthNumber(t, key + ".offset_seconds")), 0.1);
    auto ds = Descriptors(b, 10, U16(b, 8) & 0x0FFF);
    // The local time offset descriptor begins with a three-letter country code.
    const Descriptor* offset = Find(ds, 0x58);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(std::string(offset->body.begin(), offset->body.begin() + 3), "JPN");
  }
}
