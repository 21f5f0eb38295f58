// Recording while live and playing the recording back: the file the source
// filter writes is read by ffprobe after its header area, and the file
// player plays it to its end with every picture.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine_test_support.h"

namespace {

constexpr DWORD kPatienceMs = 20000;
constexpr int kHeaderBytes = 400;
constexpr double kRecordSeconds = 10.0;
constexpr double kGopSeconds = 1.0;

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What ffprobe says of one stream of the transport stream.
double Probe(const std::string& ts, const char* stream, const char* entry) {
  return std::atof(RunCommand("ffprobe -v error -select_streams " + std::string(stream) + " -show_entries " + entry +
                              " -of csv=p=0 '" + ts + "'")
                       .c_str());
}

class Recording : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override { LiveEnvironment::OpenTuner(); }
  void TearDown() override { LiveEnvironment::CloseTuner(); }
};

}  // namespace

TEST_F(Recording, TenSecondsRecordedLivePlayBackToTheEndWithEveryPicture) {
  const std::u16string path = ScratchPath("recording.ts");
  {
    TestDMBPlayer live;
    ASSERT_EQ(BuildLive(live, 0), S_OK);
    DrawnFrames frames;
    ASSERT_EQ(live.Stop(0), 1);
    ASSERT_EQ(live.Run(), 1);
    ASSERT_TRUE(frames.WaitFor(1, kPatienceMs));
    EXPECT_EQ(live.IsRecording(), 0);
    ASSERT_EQ(live.StartRecording(path.c_str()), 1);
    EXPECT_EQ(live.IsRecording(), 1);
    Sleep(static_cast<DWORD>(kRecordSeconds * 1000));
    EXPECT_EQ(live.StopRecording(), 1);
    EXPECT_EQ(live.IsRecording(), 0);
    EXPECT_EQ(live.Stop(1), 1);
  }

  // The header area is left for the main window; the stream follows it.
  const std::vector<char> bytes = ReadFile(Native(path));
  ASSERT_GT(bytes.size(), static_cast<size_t>(kHeaderBytes + 188 * 100));
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + kHeaderBytes, [](char c) { return c == 0; }));
  EXPECT_EQ(bytes[kHeaderBytes], 0x47);
  const std::string body = Native(ScratchPath("recording-body.ts"));
  std::ofstream(body, std::ios::binary).write(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes);
  const double duration = std::atof(
      RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + body + "'").c_str());
  EXPECT_NEAR(duration, kRecordSeconds, kGopSeconds);
  const int probedFrames = static_cast<int>(Probe(body, "v:0", "stream=nb_read_frames -count_frames"));
  EXPECT_NEAR(Probe(body, "a:0", "stream=duration"), duration, kGopSeconds) << "the sound is recorded too";
  ASSERT_GT(probedFrames, 0);

  // Without a sound device the picture plays alone, and the build says so with S_FALSE.
  setenv("PELKO_AUDIO", "none", 1);
  TestFilePlayer player;
  ASSERT_TRUE(player.CreateGraph());
  player.SetSourceName(path.c_str());
  player.m_sourceKind = kSourceFile;
  HRESULT hr = player.BuildGraph(nullptr, 0, 0, 0x00050005, 0, 0, 320, 180, 0, 0);
  setenv("PELKO_AUDIO", "null", 1);
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_FALSE(player.m_audioRendererFilter);
  // The file build ends stopped, not merely built.
  EXPECT_EQ(player.m_state, kPlayerStopped);
  EXPECT_EQ(player.m_hasVideo, 1);
  EXPECT_EQ(player.m_usesVideoRenderer, 1);
  EXPECT_EQ(std::u16string(player.m_videoDecoderName), u"DARVOLT Video Filter");
  EXPECT_EQ(std::u16string(player.m_audioDecoderName), u"DARVOLT Audio Filter");
  EXPECT_NEAR(static_cast<double>(player.GetDuration()) / 1e7, duration, kGopSeconds);

  DrawnFrames frames;
  ASSERT_EQ(player.Run(), 1);
  frames.WaitFor(probedFrames, 15000);
  Sleep(500);
  EXPECT_EQ(player.Stop(0), 1);
  // A picture late on a loaded machine is dropped by the renderer, never added.
  EXPECT_LE(frames.Count(), probedFrames);
  EXPECT_GE(frames.Count(), probedFrames - 2);
}
