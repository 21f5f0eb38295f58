/*
 * Drives the source filter as a player would and checks the packets it delivers against a
 * broadcast computed from a sample file. The suite registers the filter's server first, because
 * SourceGraph creates the filter by class id. After Connect, ReadLive pulls bytes from a running
 * position; Broadcast::Locate finds where they sit in the endless loop, and Matching counts how
 * far they agree.
 */
#include "source_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sf_test {

namespace {

int RunRegsvr32(const std::string& arguments) {
  const std::string command = std::string(PELKO_REGSVR32) + " " + arguments + " " + SOURCE_FILTER_MODULE;
  return std::system(command.c_str());
}

bool IsTimeTable(int pid) { return pid == 0x14 || pid == 0x12 || pid == 0x27; }

}  // namespace

std::vector<BYTE> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  // Drained to the end before pclose, so a command with much output cannot block on a full pipe
  // while it is being waited for.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

// A failed creation returns early and leaves the later pointers null, which Connect and the
// destructor check for. The reader stays null until Connect succeeds.
SourceGraph::SourceGraph() {
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph_))))
    return;
  graph_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events_));
  if (FAILED(CoCreateInstance(CLSID_TunerSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(&filter_))))
    return;
  graph_->AddFilter(filter_, u"DARVOLT 1-Seg Source");
  filter_->QueryInterface(IID_ITunerSource, reinterpret_cast<void**>(&tuner_));
  sink_ = new CTestPullSink();
  sink_->AddRef();
  graph_->AddFilter(sink_, u"Sink");
}

bool SourceGraph::Connect() {
  if (filter_ == nullptr) return false;
  IEnumPins* pins = nullptr;
  IPin* out = nullptr;
  filter_->EnumPins(&pins);
  pins->Next(1, &out, nullptr);
  pins->Release();
  if (out == nullptr) return false;
  const HRESULT hr = graph_->ConnectDirect(out, sink_->InputPin(), nullptr);
  out->Release();
  if (FAILED(hr)) return false;
  reader_ = sink_->Reader();
  return reader_ != nullptr;
}

SourceGraph::~SourceGraph() {
  if (tuner_ != nullptr) {
    tuner_->Stop();
    tuner_->Release();
  }
  if (filter_ != nullptr) filter_->Release();
  if (sink_ != nullptr) sink_->Release();
  if (events_ != nullptr) events_->Release();
  if (graph_ != nullptr) graph_->Release();
}

bool SourceGraph::ReadLive(size_t bytes, std::vector<BYTE>& into, uint64_t realMsLimit) {
  BYTE buffer[kRead];
  const double speed = PelkoClockSpeed();
  // The limit is in real time but the clock runs scaled: 60000 ms at speed 4 becomes 240000 clock
  // ms.
  const uint64_t deadline = PelkoNow() + uint64_t(double(realMsLimit) * speed);
  size_t got = 0;
  while (got < bytes) {
    if (PelkoNow() > deadline) return false;
    const HRESULT hr = reader_->SyncRead(position_, kRead, buffer);
    if (hr == E_FAIL) return false;
    // The position moves only after a full read, so a retry asks for the same range. Whole reads
    // also round the total up: 3000 bytes asked gives 4136.
    if (hr != S_OK) continue;
    into.insert(into.end(), buffer, buffer + kRead);
    position_ += kRead;
    got += kRead;
  }
  return true;
}

// The timeout counts on the scaled clock, unlike ReadLive's. Events with other codes are taken off
// the queue and dropped, so a later wait cannot find them.
bool SourceGraph::WaitForEvent(long code, DWORD msTimeout, LONG_PTR* param1, LONG_PTR* param2) {
  const uint64_t deadline = PelkoNow() + msTimeout;
  while (PelkoNow() < deadline) {
    long got = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (FAILED(events_->GetEvent(&got, &p1, &p2, 100))) continue;
    events_->FreeEventParams(got, p1, p2);
    if (got == code) {
      if (param1 != nullptr) *param1 = p1;
      if (param2 != nullptr) *param2 = p2;
      return true;
    }
  }
  return false;
}

Broadcast::Broadcast(const std::string& file) { loop_.Load(std::string(SAMPLE_BROADCAST) + "/" + file, 0); }

int64_t Broadcast::BehindTheAirNs(int64_t index) const { return PelkoNowNs() - loop_.AirTimeNs(uint64_t(index)); }

int64_t Broadcast::Locate(const std::vector<BYTE>& packets) const {
  const size_t count = packets.size() / kPacket;
  // The first packet that is neither null nor a time table anchors the search.
  size_t anchor = 0;
  while (anchor < count && (Pid(&packets[anchor * kPacket]) == 0x1FFF || IsTimeTable(Pid(&packets[anchor * kPacket]))))
    ++anchor;
  if (anchor == count) return -1;
  const int64_t onAir = int64_t(loop_.PacketAt(PelkoNowNs()));
  const int64_t span = 270 * 120;
  // Oldest first, from 32400 packets before the air to 270 after it. Starting no lower than the
  // anchor keeps the resulting start index from going negative.
  for (int64_t n = std::max<int64_t>(int64_t(anchor), onAir - span); n <= onAir + 270; ++n) {
    BYTE p[kPacket];
    loop_.Packet(uint64_t(n), p);
    if (std::memcmp(p, &packets[anchor * kPacket], kPacket) != 0) continue;
    const int64_t start = n - int64_t(anchor);
    // One equal packet could be a repeat, so the run must reach 50 packets from the anchor on, or
    // the end of a shorter input: anchor 3 needs 53 matches.
    if (Matching(packets, 0, start) >= std::min<size_t>(count, anchor + 50)) return start;
  }
  return -1;
}

// Stops at the first difference and ignores a cut last packet. `index` belongs to packet `first`,
// not to packet 0: with 5 and 1000, packet 5 is compared with broadcast packet 1000.
size_t Broadcast::Matching(const std::vector<BYTE>& packets, size_t first, int64_t index) const {
  size_t matched = 0;
  for (size_t at = first * kPacket; at + kPacket <= packets.size(); at += kPacket, ++matched) {
    BYTE p[kPacket];
    loop_.Packet(uint64_t(index + int64_t(matched)), p);
    const size_t compared = IsTimeTable(Pid(p)) ? 4 : kPacket;
    if (std::memcmp(p, &packets[at], compared) != 0) break;
  }
  return matched;
}

void SourceFilterTest::SetUpTestSuite() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ASSERT_EQ(RunRegsvr32("/s"), 0);
}

void SourceFilterTest::TearDownTestSuite() {
  RunRegsvr32("/s /u");
  CoUninitialize();
}

void SourceFilterTest::SetUp() {
  PelkoTunerSetPresence(true, false);
  PelkoTunerSetFaults({});
  PelkoTunerSetChipType(1);
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
  PelkoSetClockSpeed(1.0);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
}

// Runs after a failed assertion too, so faults or a faster clock do not carry over into the next
// case.
void SourceFilterTest::TearDown() {
  DMB_CloseDevice(nullptr, 0);
  PelkoTunerSetFaults({});
  PelkoTunerSetPresence(true, false);
  PelkoSetClockSpeed(1.0);
}

}  // namespace sf_test
