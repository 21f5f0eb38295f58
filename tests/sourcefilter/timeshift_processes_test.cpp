// Time-shift rings of several players of one user, each a process of this
// program with a runtime folder of its own, beside each other in the
// player's temp folder: each plays its own stream at the broadcast's pace,
// a ring held by one is neither emptied nor taken by another, and the ring of
// one that died is removed by the next that starts time-shift.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "paths/temp_folder.h"
#include "source_fixture.h"

using namespace sf_test;

namespace {

constexpr const char* kFolderVariable = "PELKO_RING_CHILD_FOLDER";
constexpr const char* kStationVariable = "PELKO_RING_CHILD_STATION";
constexpr const char* kPauseVariable = "PELKO_RING_CHILD_PAUSE_MS";
constexpr const char* kPlayVariable = "PELKO_RING_CHILD_PLAY_S";
constexpr const char* kChildTest = "TimeShiftProcess.PlaysItsOwnRingAtTheBroadcastsPace";
constexpr int kRingMinutes = 2;
// How far the stream may fall behind the pause it began with: a loaded
// machine's late wake-ups, far short of a reader that stopped.
constexpr int64_t kFallBehindNs = 5000000000LL;

int64_t WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The ring a player names in `folder` after its process.
std::string RingOf(const std::string& folder, long pid) { return folder + "/Pelko-" + std::to_string(pid) + ".tmp"; }

// A runtime folder of its own for a child, made as the session makes one.
std::string NewRuntimeFolder() {
  char name[] = "/tmp/pelko-ring-XXXXXX";
  return mkdtemp(name) != nullptr ? name : "";
}

// A child player: this program running the child test.
struct Child {
  Child(const std::string& folder, const std::string& station, int pauseMs, int playSeconds) {
    runtime = NewRuntimeFolder();
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return;
    const std::string command = "XDG_RUNTIME_DIR=" + runtime + " " + kFolderVariable + "=" + folder + " " +
                                kStationVariable + "=" + station + " " + kPauseVariable + "=" +
                                std::to_string(pauseMs) + " " + kPlayVariable + "=" + std::to_string(playSeconds) +
                                " exec " + self + " --gtest_filter=" + kChildTest + " 2>&1";
    output = popen(command.c_str(), "r");
  }
  ~Child() {
    if (pid > 0) kill(pid, SIGKILL);
    End();
    if (!runtime.empty()) std::filesystem::remove_all(runtime);
  }
  // Reads up to the line that names the ring; false, with all it wrote, when it ended first.
  bool WaitForRing() {
    char line[4096];
    while (output != nullptr && fgets(line, sizeof line, output) != nullptr) {
      text += line;
      char path[4096];
      if (std::sscanf(line, "ring %ld %4095s", &pid, path) == 2) {
        ring = path;
        return true;
      }
    }
    End();
    return false;
  }
  // Reads to the end; the wait status.
  int End() {
    if (output == nullptr) return -1;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, output)) > 0;) text.append(buffer, n);
    const int status = pclose(output);
    output = nullptr;
    pid = 0;
    return status;
  }
  bool Passed() const { return text.find("[  PASSED  ] 1 test") != std::string::npos; }
  // The wall-clock span of the played stream, from the child's report.
  bool PlayedSpan(int64_t& from, int64_t& to) const {
    const size_t at = text.find("played from ");
    return at != std::string::npos && std::sscanf(text.c_str() + at, "played from %ld to %ld", &from, &to) == 2;
  }

  std::string runtime;
  FILE* output = nullptr;
  std::string text;
  long pid = 0;
  std::string ring;
};

// A child registers the server as every program of the suite does, but
// leaves it registered: its unregistering would take it from the others.
class TimeShiftProcess : public SourceFilterTest {
 protected:
  static void TearDownTestSuite() { CoUninitialize(); }
};

std::vector<BYTE> FileHead(const std::string& path, int64_t at, size_t count) {
  std::vector<BYTE> bytes = ReadWholeFile(path);
  if (bytes.size() < size_t(at) + count) return {};
  return std::vector<BYTE>(bytes.begin() + at, bytes.begin() + at + int64_t(count));
}

}  // namespace

// The child's part: a player's source filter time-shifting the station on its
// own ring, paused for a while, then read as a player plays: each read when
// its packets are as far behind the air as the pause left them.
TEST_F(TimeShiftProcess, PlaysItsOwnRingAtTheBroadcastsPace) {
  const char* folder = std::getenv(kFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "run by the tests of several players below";
  const std::string station = std::getenv(kStationVariable);
  const int pauseMs = std::atoi(std::getenv(kPauseVariable));
  const int playSeconds = std::atoi(std::getenv(kPlayVariable));
  SourceGraph graph;
  ASSERT_NE(graph.Tuner(), nullptr);
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, station == "uhf25.ts" ? kSecondStationKHz : kStationKHz, 0), S_OK);
  ASSERT_TRUE(graph.Connect());
  std::vector<BYTE> live;
  ASSERT_TRUE(graph.ReadLive(size_t(kRead) * 20, live));
  const std::string ring = RingOf(folder, long(getpid()));
  ASSERT_EQ(graph.Tuner()->StartTimeShift(Wide(ring).c_str(), kRingMinutes), S_OK);
  std::printf("ring %ld %s\n", long(getpid()), ring.c_str());
  std::fflush(stdout);
  Sleep(DWORD(pauseMs));

  const Broadcast broadcast(station);
  std::vector<BYTE> played;
  ASSERT_TRUE(graph.ReadLive(size_t(kRead) * 20, played));
  const int64_t first = broadcast.Locate(played);
  ASSERT_GE(first, 0) << "the station's own stream";
  const int64_t pauseNs = broadcast.BehindTheAirNs(first + int64_t(played.size() / kPacket));
  const int64_t playedFrom = WallMs();
  int64_t mostBehindNs = pauseNs;
  constexpr int64_t kPacketsPerRead = kRead / kPacket;
  while (WallMs() - playedFrom < int64_t(playSeconds) * 1000) {
    const int64_t next = first + int64_t(played.size() / kPacket) + kPacketsPerRead;
    const int64_t earlyNs = pauseNs - broadcast.BehindTheAirNs(next);
    if (earlyNs > 0) Sleep(DWORD(earlyNs / 1000000 + 1));
    ASSERT_TRUE(graph.ReadLive(kRead, played)) << "a read the ring never served";
    mostBehindNs = std::max(mostBehindNs, broadcast.BehindTheAirNs(first + int64_t(played.size() / kPacket)));
  }
  std::printf("played from %ld to %ld, %ld to %ld ms behind the air\n", long(playedFrom), long(WallMs()),
              long(pauseNs / 1000000), long(mostBehindNs / 1000000));
  EXPECT_EQ(broadcast.Matching(played, 0, first), played.size() / kPacket) << "the station's packets in order";
  EXPECT_LE(mostBehindNs - pauseNs, kFallBehindNs)
      << "fell behind the pause of " << pauseNs / 1000000 << " ms by " << (mostBehindNs - pauseNs) / 1000000 << " ms";
  EXPECT_GE(pauseNs, int64_t(pauseMs) * 1000000 / 2) << "as far behind the air as the pause left it";
  EXPECT_EQ(graph.Tuner()->StopTimeShift(), S_OK);
  EXPECT_FALSE(std::filesystem::exists(ring)) << "the ring deleted at the stop";
}

// Two players of one user in two runtime folders time-shift two stations at
// once for two minutes, their rings side by side in the user's temp folder.
TEST_F(SourceFilterTest, TwoPlayersOfOneUserTimeShiftAtOnceEachOnItsOwnRing) {
  constexpr int kPlaySeconds = 120;
  const std::string folder = PelkoPrivateTempFolder();
  ASSERT_FALSE(folder.empty());
  Child first(folder, "uhf27.ts", 5000, kPlaySeconds);
  Child second(folder, "uhf25.ts", 3000, kPlaySeconds);
  ASSERT_TRUE(first.WaitForRing()) << first.text;
  ASSERT_TRUE(second.WaitForRing()) << second.text;
  EXPECT_NE(first.ring, second.ring);
  EXPECT_NE(first.runtime, second.runtime);
  for (Child* child : {&first, &second}) {
    SCOPED_TRACE(child->ring);
    EXPECT_EQ(child->End(), 0) << child->text;
    EXPECT_TRUE(child->Passed()) << child->text;
  }
  int64_t firstFrom = 0, firstTo = 0, secondFrom = 0, secondTo = 0;
  ASSERT_TRUE(first.PlayedSpan(firstFrom, firstTo)) << first.text;
  ASSERT_TRUE(second.PlayedSpan(secondFrom, secondTo)) << second.text;
  EXPECT_GE(std::min(firstTo, secondTo) - std::max(firstFrom, secondFrom), (kPlaySeconds - 10) * 1000)
      << "the two played at once";
}

// Another filter, of another process or of this one, neither empties nor
// takes a ring that is held; once its holder is killed, the next ring opened
// beside it removes it, with any other that no one holds, and nothing else.
TEST_F(SourceFilterTest, AHeldRingIsLeftAloneAndADeadPlayersRingIsRemoved) {
  const std::string folder = Native(ScratchPath("rings"));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Child holder(folder, "uhf27.ts", 600000, 0);
  ASSERT_TRUE(holder.WaitForRing()) << holder.text;
  SourceGraph own;
  ASSERT_EQ(own.Tuner()->Tune(nullptr, kSecondStationKHz, 0), S_OK);
  const std::string ownRing = RingOf(folder, long(getpid()));
  ASSERT_EQ(own.Tuner()->StartTimeShift(Wide(ownRing).c_str(), 1), S_OK);

  SourceGraph other;
  ASSERT_EQ(other.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  constexpr int64_t kMovedIn = 4 * 564000;  // the segment the memory ring's bytes moved into
  for (const std::string& held : {holder.ring, ownRing}) {
    SCOPED_TRACE(held);
    // Written on past that segment, which then stays as it is until the ring comes round.
    const uint64_t deadline = PelkoNow() + 30000;
    std::error_code error;
    while (std::filesystem::file_size(held, error) < uint64_t(kMovedIn + 564000) && PelkoNow() < deadline) Sleep(50);
    const std::vector<BYTE> before = FileHead(held, kMovedIn, 1000);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(other.Tuner()->StartTimeShift(Wide(held).c_str(), 1), HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION))
        << "refused as held by another";
    EXPECT_EQ(other.Tuner()->IsTimeShifting(), S_FALSE);
    EXPECT_EQ(FileHead(held, kMovedIn, 1000), before) << "emptied or written by the second opener";
    // Its stop leaves the ring it never had.
    EXPECT_EQ(other.Tuner()->StopTimeShift(), S_OK);
    EXPECT_TRUE(std::filesystem::exists(held));
  }

  // Left behind: the killed holder's ring, and one of a player that crashed
  // before it ever wrote; beside them files that are no rings.
  const std::string crashed = RingOf(folder, 99999999);
  for (const std::string& name : {crashed, folder + "/Pelko-notes.tmp", folder + "/Pelko-7.txt",
                                  folder + "/Other-5.tmp"})
    std::fclose(std::fopen(name.c_str(), "wb"));
  kill(pid_t(holder.pid), SIGKILL);
  holder.End();
  ASSERT_TRUE(std::filesystem::exists(holder.ring));

  const std::string next = RingOf(folder, 1);
  ASSERT_EQ(other.Tuner()->StartTimeShift(Wide(next).c_str(), 1), S_OK);
  const struct {
    std::string path;
    bool kept;
  } after[] = {{holder.ring, false},
               {crashed, false},
               {ownRing, true},
               {next, true},
               {folder + "/Pelko-notes.tmp", true},
               {folder + "/Pelko-7.txt", true},
               {folder + "/Other-5.tmp", true}};
  for (const auto& file : after) EXPECT_EQ(std::filesystem::exists(file.path), file.kept) << file.path;
  EXPECT_EQ(other.Tuner()->StopTimeShift(), S_OK);
  EXPECT_EQ(own.Tuner()->StopTimeShift(), S_OK);
}
