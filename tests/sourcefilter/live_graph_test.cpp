// The filter created by class id after regsvr32, in a graph with a pull
// sink: the server's registration and interfaces, live bytes against the
// broadcast, recording and its playback, time-shift, signal events.
#include <sys/stat.h>

#include <cstring>

#include "registry/registry.h"
#include "registry_reader.h"
#include "TimeShiftPace.h"
#include "source_fixture.h"

using namespace sf_test;

namespace {

// Runs the filter in a graph and compares what its pin delivers with the simulated broadcast, with
// recordings on disk and with the events it sends. A live test tunes first, connects the sink,
// then reads, and may record or time-shift meanwhile. Tuning again ends both, so they are started
// after it. The tuner device is shared by the process and is opened and closed apart from any
// graph, which lets a test take it away under a running filter. Long waits run on a clock sped up
// fourfold.
bool FileExists(const std::u16string& path) {
  struct stat info;
  return stat(Native(path).c_str(), &info) == 0;
}

// Bytes of `seconds` of broadcast, in whole reads.
size_t SecondsOfStream(double seconds) { return size_t(seconds * 270 * kPacket / kRead + 1) * kRead; }

// Where `part` lies in `whole` on a packet boundary, or -1.
int64_t FindPackets(const std::vector<BYTE>& whole, const BYTE* part, size_t partBytes) {
  // Steps by whole packets and stops while the part still fits, so the comparison never runs past
  // the end. For 5 packets searched for a run of 2, it tries packets 0 to 3. The result is a
  // packet index, which callers multiply by kPacket for bytes.
  for (size_t at = 0; at + partBytes <= whole.size(); at += kPacket)
    if (std::memcmp(&whole[at], part, partBytes) == 0) return int64_t(at / kPacket);
  return -1;
}

// Returns what the command printed, or an empty string if it could not be started. The exit status
// is dropped, so callers judge by the text. Error output is included if the command redirects it.
std::string RunCapturing(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  // A longer line arrives in pieces, which are joined again in the output.
  char line[512];
  while (fgets(line, sizeof line, pipe) != nullptr) output += line;
  pclose(pipe);
  return output;
}

}  // namespace

TEST_F(SourceFilterTest, RegisteredServerAnswersItsInterfaces) {
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, u"CLSID\\{E846201A-5A69-4622-8F49-C6582B89C744}", nullptr),
            u"DARVOLT 1-Seg Source Filter");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, u"CLSID\\{E846201A-5A69-4622-8F49-C6582B89C744}\\InprocServer32",
                         u"ThreadingModel"),
            u"Both");

  SourceGraph graph;
  ASSERT_NE(graph.Filter(), nullptr);
  ASSERT_NE(graph.Tuner(), nullptr);
  IFileSourceFilter* file = nullptr;
  ASSERT_EQ(graph.Filter()->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)), S_OK);
  IUnknown* progress = nullptr;
  // The filter does not offer this interface, and the query must say so with the standard code.
  EXPECT_EQ(graph.Filter()->QueryInterface(IID_IAMOpenProgress, reinterpret_cast<void**>(&progress)), E_NOINTERFACE);
  IPin* pin = nullptr;
  ASSERT_EQ(graph.Filter()->FindPin(u"Output", &pin), S_OK);
  // FindPin hands over a reference. The test needs no more than to know that the pin exists.
  pin->Release();

  // A pointer that is not null, so the null found afterwards must have been written by GetCurFile.
  LPOLESTR name = reinterpret_cast<LPOLESTR>(1);
  EXPECT_EQ(file->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(name, nullptr);
  const std::u16string missing = ScratchPath("missing.ksv");
  // The null path is reported as such even though no source has been set yet.
  EXPECT_EQ(file->Load(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(file->Load(missing.c_str(), nullptr), E_FAIL);  // before SetSource
  EXPECT_EQ(graph.Tuner()->SetSource(TUNER_SOURCE_FILE, 0), S_OK);
  // The same code as before SetSource, but now the source is set and the file is what is missing.
  EXPECT_EQ(file->Load(missing.c_str(), nullptr), E_FAIL);
  file->Release();

  // Refusals of the control interface.
  EXPECT_EQ(graph.Tuner()->StartRecording(nullptr), S_FALSE);
  // A refused start leaves nothing recording. S_FALSE counts as success for SUCCEEDED, so callers
  // have to compare with S_OK.
  EXPECT_EQ(graph.Tuner()->IsRecording(), S_FALSE);
  EXPECT_EQ(graph.Tuner()->StartRecording(u"/nonexistent/folder/a.ksv"), S_FALSE);
  EXPECT_EQ(graph.Tuner()->StartTimeShift(nullptr, 10), S_FALSE);
  // The second argument is the ring's length in minutes, and zero is refused.
  EXPECT_EQ(graph.Tuner()->StartTimeShift(ScratchPath("zero.tmp").c_str(), 0), S_FALSE);
  EXPECT_EQ(graph.Tuner()->IsTimeShifting(), S_FALSE);
  // Stopping when nothing is shifting is not an error.
  EXPECT_EQ(graph.Tuner()->StopTimeShift(), S_OK);
  // With the device closed, tuning to a station that otherwise works is refused.
  DMB_CloseDevice(nullptr, 0);
  EXPECT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_FALSE);
}

TEST_F(SourceFilterTest, LiveBytesArePacketForPacketWhatTheBroadcastSent) {
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  ASSERT_TRUE(graph.Connect());
  // The filter's own Stop is the base filter's: capture goes on.
  ASSERT_EQ(graph.Filter()->Pause(), S_OK);
  ASSERT_EQ(graph.Filter()->Stop(), S_OK);
  FILTER_STATE state = State_Running;
  EXPECT_EQ(graph.Filter()->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
  std::vector<BYTE> live;
  // Read after Stop, so these bytes prove that capture survived it.
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(3), live));
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(graph.Reader()->Length(&total, &available), S_OK);
  // A live stream has no end, so its length is the largest LONGLONG, while the available part is a
  // fixed 2 MiB.
  EXPECT_EQ(total, 0x7FFFFFFFFFFFFFFFLL);
  EXPECT_EQ(available, 0x200000);
  // The largest read is the splitter's cache.
  std::vector<BYTE> big(kRead + 1);
  // Asks at the current position, so it is the length, one byte over the limit, that makes the
  // read fail.
  EXPECT_EQ(graph.Reader()->SyncRead(graph.Position(), kRead + 1, big.data()), E_FAIL);

  Broadcast broadcast;
  const int64_t first = broadcast.Locate(live);
  ASSERT_GE(first, 0);
  // Counts the packets that agree with the broadcast from the located one onwards. Equality with
  // the number read means that none was lost, repeated or altered.
  EXPECT_EQ(broadcast.Matching(live, 0, first), live.size() / kPacket);

  // Once the tuner is gone reads fail.
  DMB_CloseDevice(nullptr, 0);
  std::vector<BYTE> more;
  EXPECT_FALSE(graph.ReadLive(SecondsOfStream(3), more));
}

TEST_F(SourceFilterTest, ReadsWithoutDataCopyNothing) {
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kEmptyKHz, 0), S_OK);
  ASSERT_TRUE(graph.Connect());
  // The filler shows whether a read touched the buffer: as long as all kRead bytes are still 0xEE,
  // nothing was copied.
  std::vector<BYTE> out(kRead, 0xEE);
  // No signal: nothing yet while the tuner is there, a failure once it is gone.
  EXPECT_EQ(graph.Reader()->SyncRead(0, kRead, out.data()), S_FALSE);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0xEE), kRead);
  DMB_CloseDevice(nullptr, 0);
  EXPECT_EQ(graph.Reader()->SyncRead(0, kRead, out.data()), E_FAIL);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0xEE), kRead);

  // After the control interface's Stop, capture stays off: nothing, but no failure.
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  EXPECT_EQ(graph.Tuner()->Stop(), S_OK);
  // S_FALSE rather than E_FAIL, because the tuner is still there and only capture is off.
  EXPECT_EQ(graph.Reader()->SyncRead(0, kRead, out.data()), S_FALSE);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0xEE), kRead);
}

TEST_F(SourceFilterTest, RecordingHoldsThePacketsBetweenStartAndStopAndPlaysBack) {
  const std::u16string path = ScratchPath("recording.ksv");
  // Gathers all three reads, before, during and after the recording, so that the recording can be
  // looked up as one stretch inside it.
  std::vector<BYTE> live;
  {
    SourceGraph graph;
    ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
    ASSERT_TRUE(graph.Connect());
    // A second read before recording starts, so the recording must begin after the first packet of
    // live.
    ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), live));
    ASSERT_EQ(graph.Tuner()->StartRecording(path.c_str()), S_OK);
    EXPECT_EQ(graph.Tuner()->IsRecording(), S_OK);
    ASSERT_TRUE(graph.ReadLive(SecondsOfStream(3), live));
    EXPECT_EQ(graph.Tuner()->StopRecording(), S_OK);
    EXPECT_EQ(graph.Tuner()->IsRecording(), S_FALSE);
    // A second read after the stop, so the recording must end before live does.
    ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), live));
  }
  const std::vector<BYTE> recording = ReadWholeFile(Native(path));
  // Three seconds were read while recording. The bound asks for more than one second's 270 packets
  // after the 400-byte area.
  ASSERT_GT(recording.size(), 400u + 270 * kPacket);
  ASSERT_EQ((recording.size() - 400) % kPacket, 0u);
  // The header area is written as zeros.
  EXPECT_EQ(std::count(recording.begin(), recording.begin() + 400, 0), 400);
  const size_t packetBytes = recording.size() - 400;
  // Looks for the whole recording as one piece, so a gap or a repeated packet anywhere in it would
  // make the search fail.
  const int64_t at = FindPackets(live, recording.data() + 400, packetBytes);
  ASSERT_GE(at, 0) << "the recording is not one run of the packets read";
  EXPECT_GT(at, 0);
  EXPECT_LT(size_t(at) * kPacket + packetBytes, live.size());

  // Played back in file mode: the packets after the header area.
  SourceGraph player;
  // The source type has to be set first, since Load fails without it.
  ASSERT_EQ(player.Tuner()->SetSource(TUNER_SOURCE_FILE, 0), S_OK);
  IFileSourceFilter* file = nullptr;
  ASSERT_EQ(player.Filter()->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)), S_OK);
  ASSERT_EQ(file->Load(path.c_str(), nullptr), S_OK);
  LPOLESTR name = nullptr;
  AM_MEDIA_TYPE type{};
  ASSERT_EQ(file->GetCurFile(&name, &type), S_OK);
  EXPECT_EQ(std::u16string(name), path);
  EXPECT_EQ(type.majortype, MEDIATYPE_Stream);
  // GetCurFile gives the caller the name and the contents of the media type, and both are freed
  // here.
  CoTaskMemFree(name);
  FreeMediaType(type);
  file->Release();
  ASSERT_TRUE(player.Connect());
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(player.Reader()->Length(&total, &available), S_OK);
  EXPECT_EQ(total, LONGLONG(packetBytes));
  // Unlike a live stream, a file is available in full from the start.
  EXPECT_EQ(available, total);
  std::vector<BYTE> played(packetBytes);
  for (LONGLONG pos = 0; pos < total; pos += kRead) {
    // The last read is cut to what remains. One reaching past the end would answer S_FALSE instead
    // of S_OK.
    const LONG length = LONG(std::min<LONGLONG>(kRead, total - pos));
    ASSERT_EQ(player.Reader()->SyncRead(pos, length, played.data() + pos), S_OK) << pos;
  }
  EXPECT_TRUE(std::equal(played.begin(), played.end(), recording.begin() + 400));

  // An independent reader finds the programme's streams after the area.
  const std::string streams = RunCapturing("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries "
                                           "stream=codec_name -of csv=p=0 '" + Native(path) + "' 2>&1");
  EXPECT_NE(streams.find("h264"), std::string::npos) << streams;
  EXPECT_NE(streams.find("aac"), std::string::npos) << streams;
}

TEST_F(SourceFilterTest, RecordingAgainClosesTheFirstAndTuningStopsRecordingAndTimeShift) {
  const std::u16string first = ScratchPath("first.ksv");
  const std::u16string second = ScratchPath("second.ksv");
  const std::u16string ring = ScratchPath("Pelko.tmp");
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  ASSERT_TRUE(graph.Connect());
  std::vector<BYTE> live;
  ASSERT_EQ(graph.Tuner()->StartRecording(first.c_str()), S_OK);
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), live));
  // Starts the second recording without stopping the first. The first file must then be complete,
  // so its size is taken at once and compared after another second of stream.
  ASSERT_EQ(graph.Tuner()->StartRecording(second.c_str()), S_OK);
  const size_t firstSize = ReadWholeFile(Native(first)).size();
  EXPECT_GT(firstSize, 400u);
  EXPECT_EQ((firstSize - 400) % kPacket, 0u);
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), live));
  EXPECT_EQ(ReadWholeFile(Native(first)).size(), firstSize);

  // The second recording is still running here, so the Tune below has both a recording and a
  // time-shift to end.
  ASSERT_EQ(graph.Tuner()->StartTimeShift(ring.c_str(), 1), S_OK);
  EXPECT_EQ(graph.Tuner()->IsTimeShifting(), S_OK);
  EXPECT_TRUE(FileExists(ring));
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kSecondStationKHz, 0), S_OK);
  EXPECT_EQ(graph.Tuner()->IsRecording(), S_FALSE);
  EXPECT_EQ(graph.Tuner()->IsTimeShifting(), S_FALSE);
  // Tuning deletes the ring file but keeps the recording, whose size is checked next.
  EXPECT_FALSE(FileExists(ring));
  const size_t secondSize = ReadWholeFile(Native(second)).size();
  EXPECT_EQ((secondSize - 400) % kPacket, 0u);

  // The remembered ring file is deleted again by a later stop.
  FILE* again = fopen(Native(ring).c_str(), "wb");
  fclose(again);
  // No time-shift is running now, yet the stop still deletes the file at the path used last.
  EXPECT_EQ(graph.Tuner()->StopTimeShift(), S_OK);
  EXPECT_FALSE(FileExists(ring));
}

TEST_F(SourceFilterTest, TimeShiftResumesWhereItPausedAndWarnsWhenTheWriterNearsTheReader) {
  const std::u16string ring = ScratchPath("Pelko.tmp");
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  ASSERT_TRUE(graph.Connect());
  std::vector<BYTE> live;
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), live));
  // Paused for 20 s of a one-minute ring, then resumed.
  ASSERT_EQ(graph.Tuner()->StartTimeShift(ring.c_str(), 1), S_OK);
  EXPECT_EQ(graph.Tuner()->IsTimeShifting(), S_OK);
  // At fourfold speed the 20 seconds of pause take about 5 real ones.
  PelkoSetClockSpeed(4.0);
  Sleep(20000);
  PelkoSetClockSpeed(1.0);
  // Adds to the second read before the pause, so live now spans the point where reading stopped
  // and resumed.
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(2), live));
  Broadcast broadcast;
  const int64_t first = broadcast.Locate(live);
  ASSERT_GE(first, 0);
  // Matching runs across that point: had the reader jumped to the present, the packets after the
  // pause would not follow those before it.
  EXPECT_EQ(broadcast.Matching(live, 0, first), live.size() / kPacket) << "the stream did not go on where it paused";

  // Paused again until the writer comes within four seconds of the reader.
  PelkoSetClockSpeed(4.0);
  // The ring holds one minute, so four minutes of the sped-up clock are ample for the writer to
  // come round to the reader.
  EXPECT_TRUE(graph.WaitForEvent(EC_TIMESHIFT_FULL, 240000));
  PelkoSetClockSpeed(1.0);
  // Reading goes on (the writer may have pushed the reader on by now).
  std::vector<BYTE> resumed;
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), resumed));
  // 0x47 is the sync byte that starts a transport stream packet. The reader may have been pushed
  // on, so this checks packet alignment and not continuity.
  for (size_t at = 0; at < resumed.size(); at += kPacket) ASSERT_EQ(resumed[at], 0x47) << at;

  EXPECT_EQ(graph.Tuner()->StopTimeShift(), S_OK);
  EXPECT_EQ(graph.Tuner()->IsTimeShifting(), S_FALSE);
  EXPECT_FALSE(FileExists(ring));
  std::vector<BYTE> after;
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), after));
  // After the stop the stream may go on from another place, so it is enough that the broadcast
  // contains these bytes.
  EXPECT_GE(broadcast.Locate(after), 0);
}

// A paused graph holds the ring's reader: it is given the few seconds it
// holds its picture with, and the ring fills within its minute and says so;
// running, the graph reads a second of the ring for each second it plays,
// not the minute the ring holds; paused again, the full ring says so again.
TEST_F(SourceFilterTest, APausedGraphHoldsTheRingsReaderAndEachPauseOfAFullRingIsTold) {
  // The one minute given to StartTimeShift below, in milliseconds.
  constexpr uint64_t kRingMs = 60000;
  constexpr int64_t kLead = TimeShiftPace::kLeadSegments;
  const std::u16string ring = ScratchPath("paced.tmp");
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  ASSERT_TRUE(graph.Connect());
  std::vector<BYTE> live;
  ASSERT_TRUE(graph.ReadLive(SecondsOfStream(1), live));
  // Paused before the time-shift starts, so the ring's reader is held from its beginning.
  ASSERT_EQ(graph.Filter()->Pause(), S_OK);
  ASSERT_EQ(graph.Tuner()->StartTimeShift(ring.c_str(), 1), S_OK);
  PelkoSetClockSpeed(4.0);
  const uint64_t startedAt = PelkoNow();
  std::vector<BYTE> held;
  // Reads for up to 20 seconds, a third of the ring, and ends early at the first read that gets
  // nothing within two seconds, as happens once the reader is held.
  while (PelkoNow() - startedAt < kRingMs / 3 && graph.ReadLive(kRead, held, 2000)) {
  }
  // The bound is the lead plus two seconds of stream. An unheld reader could have taken up to 20
  // seconds.
  EXPECT_LE(held.size(), SecondsOfStream(double(kLead + 2))) << "what the paused graph was given";
  EXPECT_TRUE(graph.WaitForEvent(EC_TIMESHIFT_FULL, kRingMs));
  // Measured from the start of the time-shift, reading loop included: the event must come within
  // 61 seconds, whatever timeout the wait had left.
  EXPECT_LE(PelkoNow() - startedAt, kRingMs + 1000) << "the full ring told";

  ASSERT_EQ(graph.Filter()->Run(0), S_OK);
  const uint64_t runFrom = PelkoNow();
  std::vector<BYTE> played;
  while (PelkoNow() - runFrom < 10000) graph.ReadLive(kRead, played, 1000);
  // The last read can run past the ten seconds, so the time really spent is measured and used in
  // the bound.
  const double ranSeconds = double(PelkoNow() - runFrom) / 1000;
  // Ten seconds of play allow the lead plus twelve seconds of stream.
  EXPECT_LE(played.size(), SecondsOfStream(double(kLead + 2) + ranSeconds)) << "in " << ranSeconds << " s of play";
  // The upper bound alone would also pass if nothing had been read.
  EXPECT_FALSE(played.empty());

  ASSERT_EQ(graph.Filter()->Pause(), S_OK);
  // The ring is still nearly full, so the event must come again within ten seconds and not after
  // another minute.
  EXPECT_TRUE(graph.WaitForEvent(EC_TIMESHIFT_FULL, 10000)) << "a pause of the full ring is told again";
  PelkoSetClockSpeed(1.0);
  EXPECT_EQ(graph.Tuner()->StopTimeShift(), S_OK);
}

TEST_F(SourceFilterTest, SignalLevelEventsCarryTheConfiguredLevels) {
  const struct {
    int chipType;
    int frequencyKHz;
    // Quality 85 gives 15 * 15 = 225 and quality 70 gives 30 * 30 = 900. The last case repeats the
    // first station with the other chip type and expects the same level.
    LONG_PTR level;  // (100 - quality)^2 for qualities 85 and 70
  } cases[] = {{1, kStationKHz, 225}, {1, kSecondStationKHz, 900}, {0, kStationKHz, 225}};
  PelkoSetClockSpeed(4.0);
  for (const auto& c : cases) {
    // The chip type is changed while the device is closed and the device is then opened anew,
    // before the graph is made.
    DMB_CloseDevice(nullptr, 0);
    PelkoTunerSetChipType(c.chipType);
    ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
    SourceGraph graph;
    ASSERT_EQ(graph.Tuner()->Tune(nullptr, c.frequencyKHz, 0), S_OK);
    // Starts at -1, so the 0 expected for the slot must have come from the event.
    LONG_PTR slot = -1, level = -1;
    ASSERT_TRUE(graph.WaitForEvent(EC_TUNER_SIGNAL_LEVEL, 120000, &slot, &level)) << c.frequencyKHz;
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(level, c.level) << c.frequencyKHz << " chip " << c.chipType;
  }
}

TEST_F(SourceFilterTest, SignalLostWhenTuningFailsAndWhenBadPacketsRunOn) {
  PelkoSetClockSpeed(4.0);
  {
    SourceGraph graph;
    // Nothing is broadcast on this frequency, so the event comes from tuning that finds no signal.
    ASSERT_EQ(graph.Tuner()->Tune(nullptr, kEmptyKHz, 0), S_OK);
    LONG_PTR p1 = 0, p2 = -1;
    ASSERT_TRUE(graph.WaitForEvent(EC_TUNER_SIGNAL_LOST, 120000, &p1, &p2));
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 0);
  }
  PelkoTunerFaults faults;
  // Damages every packet, so the station is there but its bad packets run on without a break.
  faults.transportErrorEvery = 1;
  // Set after the first graph is gone and before the second one tunes, so the first half is
  // untouched by the faults and the second has them from its start.
  PelkoTunerSetFaults(faults);
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  LONG_PTR p1 = 0;
  ASSERT_TRUE(graph.WaitForEvent(EC_TUNER_SIGNAL_LOST, 120000, &p1));
  // The first parameter is the same as when no signal was found.
  EXPECT_EQ(p1, 1);
}
