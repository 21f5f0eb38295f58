// Captions during live play, as the real main window paints them: each of the
// broadcast generator's statements shows below the picture in its colours
// from its time for as long as the generator's truth file says, then goes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "EngineSurface.h"
#include "base/unicode.h"
#include "display/framebuffer.h"
#include "live_main_window.h"

using namespace shell_test;
using namespace live_window;

namespace {

constexpr DWORD kPatienceMs = 20000;
constexpr DWORD kWatchMs = 16000;  // five statements, three seconds apart
constexpr DWORD kSampleMs = 40;
// A loaded machine paints late; the times are checked within this.
constexpr LONGLONG kToleranceMs = 600;
constexpr int kStripHeight = 60;
constexpr int kInkedPixels = 40;

struct Statement {
  LONGLONG ptsMs = 0;
  LONGLONG waitMs = 0;
  std::u16string firstLine;
  std::vector<std::string> colours;
};

// The statements of the truth file beside the station's stream, and the
// length of the stream, which loops.
std::vector<Statement> ReadStatements(const std::string& truthPath, LONGLONG* loopMs) {
  std::map<std::string, std::string> values;
  std::ifstream in(truthPath);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  *loopMs = values.count("duration_seconds") != 0 ? std::stoll(values["duration_seconds"]) * 1000 : 0;
  std::vector<Statement> statements;
  for (int i = 0; values.count("caption." + std::to_string(i) + ".pts") != 0; ++i) {
    const std::string key = "caption." + std::to_string(i) + ".";
    Statement s;
    s.ptsMs = std::stoll(values[key + "pts"]) / 90;
    s.waitMs = std::stoll(values[key + "wait_ms"]);
    const std::string text = values[key + "text"];
    s.firstLine = PelkoUtf8ToUtf16(text.substr(0, text.find("\\n")));
    const std::string colours = values[key + "colours"];
    for (size_t at = 0; at <= colours.size();) {
      const size_t comma = std::min(colours.find(',', at), colours.size());
      s.colours.push_back(colours.substr(at, comma - at));
      at = comma + 1;
    }
    statements.push_back(s);
  }
  return statements;
}

// Whether a pixel shows one of the caption colours the generator uses.
bool Shows(DWORD argb, const std::string& colour) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  auto high = [](int v) { return v >= 180; };
  auto low = [](int v) { return v <= 80; };
  if (colour == "white") return high(r) && high(g) && high(b);
  if (colour == "yellow") return high(r) && high(g) && low(b);
  if (colour == "cyan") return low(r) && high(g) && high(b);
  if (colour == "limegreen") return low(r) && high(g) && low(b);
  if (colour == "red") return high(r) && low(g) && low(b);
  if (colour == "magenta") return high(r) && low(g) && high(b);
  if (colour == "blue") return low(r) && low(g) && high(b);
  return false;
}

const char* const kColours[] = {"white", "yellow", "cyan", "limegreen", "red", "magenta", "blue"};

// What the strip below the picture showed at one moment.
struct Sample {
  ULONGLONG at = 0;
  int inked = 0;
  std::map<std::string, int> colours;
  std::u16string text;
};

Sample Look(CMenuWnd* window) {
  Sample s;
  s.at = GetTickCount64();
  const CRect video = window->VideoRect();
  for (int y = video.bottom; y < video.bottom + kStripHeight; ++y) {
    for (int x = video.left; x < video.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window->m_hWnd, x, y, &argb);
      bool any = false;
      for (const char* colour : kColours)
        if (Shows(argb, colour)) {
          ++s.colours[colour];
          any = true;
        }
      s.inked += any ? 1 : 0;
    }
  }
  if (auto* surface = dynamic_cast<CEngineSurface*>(window->Surface()))
    s.text = (const WCHAR*)surface->Object().CaptionText();
  return s;
}

// One statement on the screen: from the first sample that showed it to the first that did not.
struct Shown {
  ULONGLONG from = 0, to = 0;
  std::u16string text;
  std::map<std::string, int> colours;
};

TEST_F(LiveMainWindow, CaptionsShowBelowThePictureWhileTheBroadcastSaysTheyShow) {
  LONGLONG loopMs = 0;
  const std::vector<Statement> statements = ReadStatements(std::string(SAMPLE_BROADCAST) + "/uhf27.truth", &loopMs);
  ASSERT_GE(statements.size(), 10u);
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  window->m_bShowCaption = TRUE;
  DrawnFrames frames;
  window->OnChannelCommand(ID_CHANNEL_FIRST + StationIndex(kSampleStationsKHz[0]));
  ASSERT_NE(window->Player(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return frames.Count() >= 4; }, kPatienceMs)) << "pictures";

  std::vector<Sample> samples;
  const ULONGLONG end = GetTickCount64() + kWatchMs;
  bool kept = false;
  while (GetTickCount64() < end) {
    PumpUntil([] { return false; }, kSampleMs);
    samples.push_back(Look(window));
    if (!kept && samples.back().inked > 4 * kInkedPixels) {
      Keep(window->m_hWnd, "live-caption.png");
      kept = true;
    }
  }

  // The runs of samples with the strip inked while the surface holds one statement's text.
  std::vector<Shown> shown;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    const bool showing = s.inked >= kInkedPixels && !s.text.empty();
    if (!shown.empty() && shown.back().to == 0 && (!showing || s.text != samples[i - 1].text)) shown.back().to = s.at;
    if (showing && (shown.empty() || shown.back().to != 0)) {
      Shown run;
      run.from = s.at;
      run.text = s.text;
      shown.push_back(run);
    }
    if (showing)
      for (const auto& [colour, count] : s.colours)
        shown.back().colours[colour] = std::max(shown.back().colours[colour], count);
  }
  // The first run may have begun before the watch and the last may go on after it.
  if (!shown.empty() && shown.front().from == samples.front().at) shown.erase(shown.begin());
  if (!shown.empty() && shown.back().to == 0) shown.pop_back();
  ASSERT_GE(shown.size(), 3u) << "statements seen whole";

  // The texts repeat: the run of consecutive statements whose texts match and
  // whose display times come nearest is the one seen.
  const int n = (int)statements.size();
  int first = -1;
  double leastError = 0;
  for (int k = 0; k < n; ++k) {
    double error = 0;
    bool matches = true;
    for (size_t i = 0; i < shown.size() && matches; ++i) {
      const Statement& statement = statements[(k + i) % n];
      matches = shown[i].text.find(statement.firstLine) != std::u16string::npos;
      error += std::abs((double)(shown[i].to - shown[i].from) - (double)statement.waitMs);
    }
    if (matches && (first < 0 || error < leastError)) {
      first = k;
      leastError = error;
    }
  }
  ASSERT_GE(first, 0) << "the statements shown follow each other as broadcast";

  for (size_t i = 0; i < shown.size(); ++i) {
    const Shown& run = shown[i];
    const int index = (first + (int)i) % n;
    SCOPED_TRACE(testing::Message() << "statement " << index);
    const Statement& statement = statements[index];
    EXPECT_NEAR((double)(run.to - run.from), (double)statement.waitMs, (double)kToleranceMs) << "shown as long as told";
    for (const std::string& colour : statement.colours) {
      const auto painted = run.colours.find(colour);
      EXPECT_GT(painted != run.colours.end() ? painted->second : 0, 10) << "painted in " << colour;
    }
    if (i == 0) continue;
    // Over the loop's end the earlier statement's time is the loop's length behind.
    LONGLONG apart = statement.ptsMs - statements[(index + n - 1) % n].ptsMs;
    if (apart < 0) apart += loopMs;
    EXPECT_NEAR((double)(run.from - shown[i - 1].from), (double)apart, (double)kToleranceMs) << "at the broadcast's times";
  }
}

}  // namespace
