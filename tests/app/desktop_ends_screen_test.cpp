// The real player program on the simulated tuner's station, shown on an X
// server of the test's own (under openbox in the _managed program), when the
// desktop goes wrong around it. Another program's drag names a source window
// that has already gone: the X error is written to the log once, and the
// player goes on and answers keys. The X server ends (a log-out) just as
// SIGTERM comes, under the playback error box, the options (with a recording
// running) and the folder browser: the player ends by itself each time, never
// by a signal, and the recording is whole and plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "first_start_support.h"
#include "paths/pathmap.h"
#include "player_process.h"
#include "process_screen_support.h"
#include "scratch_folder.h"
#include "user/window_directory.h"
#include "x_probe.h"
#include "xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using app_test::WaitFor;

constexpr size_t kPacket = 188;
constexpr size_t kRecordingHeader = 400;
// The "..." beside the recording folder on the options' first page, from the
// sheet's top-left corner.
constexpr POINT kFolderButtonFromSheetTopLeft{419, 231};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The player's dialogs that have a title (one of its own stays hidden, untitled).
size_t TitledDialogsOf(pid_t pid) {
  size_t count = 0;
  for (const PelkoPublishedWindow& w : PelkoReadOtherProcessesWindows())
    if (w.pid == pid && w.className == u"#32770" && !w.title.empty()) ++count;
  return count;
}

// The recording's file under the folder (the player adds the station's folder); empty while none.
std::string RecordingIn(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".ksv") return entry.path().string();
  return "";
}

// The length the recording's header gives (UTF-16 text, "duration:<seconds>"), which its stop writes; -1 without it.
long long HeaderDuration(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string header(kRecordingHeader, '\0');
  file.read(header.data(), static_cast<std::streamsize>(header.size()));
  std::string ascii;
  for (size_t i = 2; i + 1 < header.size(); i += 2)
    if (header[i + 1] == 0) ascii += header[i];
  const size_t at = ascii.find("duration:");
  return at == std::string::npos ? -1 : std::atoll(ascii.c_str() + at + 9);
}

// What ffprobe reads of the recording to its end: each stream's codec and
// packet count, and what it could not decode.
std::string ProbeStreams(const std::string& path) {
  std::string out;
  const std::string command = "ffprobe -v error -skip_initial_bytes " + std::to_string(kRecordingHeader) +
                              " -f mpegts -count_packets -show_entries stream=codec_name,nb_read_packets -of "
                              "default=nw=1 '" + path + "' 2>&1";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// What holds the player when the server ends.
enum class Hold { kPlaybackErrorBox, kOptionsWhileRecording, kFolderBrowser };

const char* NameOf(Hold hold) {
  switch (hold) {
    case Hold::kPlaybackErrorBox: return "playback error box";
    case Hold::kOptionsWhileRecording: return "options while recording";
    case Hold::kFolderBrowser: return "folder browser";
  }
  return "";
}

class DesktopEnds : public PlayerOnScreen {
 protected:
  // A click on the picture, so that the keys that follow go to the main window.
  static void ClickPicture(const XPlace& main) {
    PointerTo(main.FromTopLeft(kPictureFromTopLeft));
    Xdotool({"click", "1"});
  }

  // F2's option sheet on the screen; width 0 when it did not come.
  static XPlace OpenOptions(const PlayerProcess& player) {
    const std::vector<XPlace> before = ShownXWindows(XDepth::kTopLevel);
    Xdotool({"key", "F2"});
    XPlace sheet;
    WaitFor([&] {
      if (!ShowsWindowOfClass(player.Pid(), u"OptionWindow_Pelko")) return false;
      for (const XPlace& shown : ShownXWindows(XDepth::kTopLevel))
        if (std::none_of(before.begin(), before.end(), [&](const XPlace& b) { return b.id == shown.id; }))
          sheet = shown;
      return sheet.width > 0;
    }, kShowMs);
    return sheet;
  }

  // Brings the hold about; false when it did not come.
  bool HoldWith(Hold hold, PlayerProcess& player, const XPlace& main) {
    ClickPicture(main);
    switch (hold) {
      case Hold::kPlaybackErrorBox: {
        Xdotool({"key", "ctrl+o"});
        if (!WaitFor([&] { return TitledDialogsOf(player.Pid()) == 1; }, kShowMs)) return false;
        Xdotool({"type", PelkoUtf16ToUtf8(PelkoFromNativePath(m_emptyFile))});
        Xdotool({"key", "Return"});
        return WaitFor([&] { return ShowsWindowTitled(player.Pid(), u"再生エラー"); }, kShowMs);
      }
      case Hold::kOptionsWhileRecording: {
        const bool recording = WaitFor([&] {
          Xdotool({"key", "ctrl+r"});
          return WaitFor([&] { return !RecordingIn(m_recordings.Native()).empty(); }, 2000);
        }, kStartMs);
        if (!recording) return false;
        // Some of the broadcast in the file before the end.
        WaitFor([&] {
          std::error_code error;
          return fs::file_size(RecordingIn(m_recordings.Native()), error) > kRecordingHeader + 2000 * kPacket;
        }, kShowMs);
        return OpenOptions(player).width > 0;
      }
      case Hold::kFolderBrowser: {
        const XPlace sheet = OpenOptions(player);
        if (sheet.width == 0) return false;
        PointerTo(sheet.FromTopLeft(kFolderButtonFromSheetTopLeft));
        Xdotool({"click", "1"});
        return WaitFor([&] { return TitledDialogsOf(player.Pid()) == 1; }, kShowMs);
      }
    }
    return false;
  }

  void SetUp() override {
    PlayerOnScreen::SetUp();
    std::ofstream(m_emptyFile, std::ios::binary | std::ios::trunc).close();
  }
  void TearDown() override { fs::remove(m_emptyFile); }

  // A user of the region's channels who plays the last one at start and records into the scratch folder.
  void WriteStartSettings() {
    WriteStationStartSettings(false);
    app_test::ShowChannelWindowAtStart(true);
    HKEY general = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &general, nullptr),
              ERROR_SUCCESS);
    const std::u16string folder = PelkoFromNativePath(m_recordings.Native()) + u"\\";
    RegSetValueExW(general, u"rec_folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
    RegCloseKey(general);
  }

  ScratchFolder m_recordings{"pelko-desktop-ends"};
  const std::string m_emptyFile = std::string(std::getenv("HOME")) + "/empty.ksv";
};

struct Round {
  Hold hold;
  int line;
};
#define ROW(hold) Round{Hold::hold, __LINE__}

}  // namespace

// The drag's source is asked for its types after it went: the player writes
// the error to its log once, however often it comes, and still takes F2 and
// Escape; SIGTERM then ends it as the close button would.
TEST_F(DesktopEnds, ADragFromAGoneWindowIsLoggedOnceAndThePlayerGoesOn) {
  // A server of its own: the other test ends its servers.
  ASSERT_TRUE(UseScreenOfSize(kScreenWidth, kScreenHeight)) << s_x->Failure();
  WriteStartSettings();
  auto player = Start();
  XPlace main;
  ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
  const POINT picture = main.FromTopLeft(kPictureFromTopLeft);
  ASSERT_TRUE(EnterDragFromGoneWindow(s_x->Display(), picture.x, picture.y));
  WaitFor([&] { return !player->Running() || player->Errors().find("X_GetProperty") != std::string::npos; }, kShowMs);
  ASSERT_TRUE(player->Running()) << "the drag ended the player: " << player->Errors();
  ASSERT_TRUE(EnterDragFromGoneWindow(s_x->Display(), picture.x, picture.y));

  // F2 comes after both drags: once the sheet shows, the player has read them.
  ClickPicture(main);
  const XPlace sheet = OpenOptions(*player);
  Screenshot(std::string(kManaged ? "managed" : "plain") + "_options_after_drags");
  EXPECT_GT(sheet.width, 0) << "F2 brought no options: " << player->Errors();
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitFor([&] { return !ShowsWindowOfClass(player->Pid(), u"OptionWindow_Pelko"); }, kShowMs))
      << "Escape left the options";
  ASSERT_TRUE(player->Running()) << player->Errors();
  const std::string errors = player->Errors();
  EXPECT_EQ(Count(errors, "X_GetProperty"), 1u) << errors;
  EXPECT_NE(errors.find("BadWindow"), std::string::npos) << errors;

  player->Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(player->EndedWithin(kEndMs, status)) << "SIGTERM did not end the player";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << player->Errors();
}

// Round after round on a server of its own: the hold, then the server ends
// and SIGTERM comes at the same moment. The player exits by itself, without a
// signal; the recording it made is whole, packet by packet, and its
// broadcast's picture and sound are read from it.
TEST_F(DesktopEnds, TheServerEndingWithSigtermEndsThePlayerByItself) {
  if (kManaged) GTEST_SKIP() << "the server's end does not depend on its window manager";
  const Round rounds[] = {
      ROW(kPlaybackErrorBox),      ROW(kOptionsWhileRecording), ROW(kFolderBrowser), ROW(kPlaybackErrorBox),
      ROW(kOptionsWhileRecording), ROW(kFolderBrowser),         ROW(kPlaybackErrorBox), ROW(kOptionsWhileRecording),
      ROW(kFolderBrowser),         ROW(kPlaybackErrorBox),
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(testing::Message() << "line " << round.line << ": " << NameOf(round.hold));
    fs::remove_all(m_recordings.Native());
    fs::create_directories(m_recordings.Native());
    ASSERT_TRUE(UseScreenOfSize(kScreenWidth, kScreenHeight)) << s_x->Failure();
    WriteStartSettings();
    auto player = Start();
    XPlace main;
    ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
    const bool held = HoldWith(round.hold, *player, main);
    Screenshot(std::string("held_") + std::to_string(round.line));
    ASSERT_TRUE(held) << NameOf(round.hold) << " did not come: " << player->Errors();

    player->Signal(SIGTERM);
    s_x->End();
    int status = 0;
    ASSERT_TRUE(player->EndedWithin(kEndMs, status)) << "still running after the server's end";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": "
                                   << player->Errors();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ": " << player->Errors();

    if (round.hold != Hold::kOptionsWhileRecording) continue;
    const std::string path = RecordingIn(m_recordings.Native());
    std::error_code error;
    const size_t size = fs::file_size(path, error);
    ASSERT_GT(size, kRecordingHeader) << path;
    EXPECT_EQ((size - kRecordingHeader) % kPacket, 0u) << "a packet cut short";
    EXPECT_GT(HeaderDuration(path), 0) << "the recording was not stopped: its header has no length";
    const std::string streams = ProbeStreams(path);
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    // Read to its end: packets of both streams (its first pictures may lack the parameters sent before them).
    std::istringstream lines(streams);
    int streamsWithPackets = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("nb_read_packets=", 0) == 0 && std::atoi(line.c_str() + 16) > 0) ++streamsWithPackets;
    EXPECT_GE(streamsWithPackets, 2) << streams;
  }
}
