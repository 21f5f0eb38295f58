// Captions during live play, as the real main window paints them: each of the
// broadcast generator's statements shows below the picture in its colours
// from its time for as long as the generator's truth file says, then goes;
// after a statement that only clears, the strip is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "broadcast_checks.h"
#include "live_main_window.h"

using namespace shell_test;
using namespace live_window;
using namespace broadcast_checks;

namespace {

constexpr DWORD kPatienceMs = 20000;
constexpr DWORD kWatchMs = 16000;  // five statements, three seconds apart
constexpr DWORD kSampleMs = 40;
// A loaded machine paints late; the times are checked within this.
constexpr LONGLONG kToleranceMs = 600;
constexpr int kInkedPixels = 40;

// One statement on the screen: from the first sample that showed it to the first that did not.
struct Shown {
  ULONGLONG from = 0, to = 0;
  std::u16string text;
  std::map<std::string, int> colours;
};

TEST_F(LiveMainWindow, CaptionsShowBelowThePictureWhileTheBroadcastSaysTheyShow) {
  int64_t loopMs = 0;
  std::vector<CaptionStatement> statements;  // the ones with text
  for (const CaptionStatement& s : ReadCaptionStatements(std::string(SAMPLE_BROADCAST) + "/uhf27.truth", &loopMs))
    if (!s.clears) statements.push_back(s);
  ASSERT_GE(statements.size(), 10u);
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  window->m_bShowCaption = TRUE;
  DrawnFrames frames;
  window->OnChannelCommand(ID_CHANNEL_FIRST + StationIndex(kSampleStationsKHz[0]));
  ASSERT_NE(window->Player(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return frames.Count() >= 4; }, kPatienceMs)) << "pictures";

  std::vector<CaptionStripSample> samples;
  const ULONGLONG end = GetTickCount64() + kWatchMs;
  bool kept = false;
  while (GetTickCount64() < end) {
    PumpUntil([] { return false; }, kSampleMs);
    samples.push_back(LookAtCaptionStrip(window));
    if (!kept && samples.back().inked > 4 * kInkedPixels) {
      Keep(window->m_hWnd, "live-caption.png");
      kept = true;
    }
  }

  // The runs of samples with the strip inked while the surface holds one statement's text.
  std::vector<Shown> shown;
  for (size_t i = 0; i < samples.size(); ++i) {
    const CaptionStripSample& s = samples[i];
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
      const CaptionStatement& statement = statements[(k + i) % n];
      matches = shown[i].text.find(statement.firstLine) != std::u16string::npos;
      error += std::abs((double)(shown[i].to - shown[i].from) - (double)statement.shownMs);
    }
    if (matches && (first < 0 || error < leastError)) {
      first = k;
      leastError = error;
    }
  }
  ASSERT_GE(first, 0) << "the statements shown follow each other as broadcast";

  int clearsSeen = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const Shown& run = shown[i];
    const int index = (first + (int)i) % n;
    SCOPED_TRACE(testing::Message() << "statement " << index);
    const CaptionStatement& statement = statements[index];
    EXPECT_NEAR((double)(run.to - run.from), (double)statement.shownMs, (double)kToleranceMs) << "shown as long as told";
    // A statement that only clears empties the strip before the next one shows.
    if (statement.shownMs < statement.waitMs && i + 1 < shown.size()) {
      const bool emptied = std::any_of(samples.begin(), samples.end(), [&](const CaptionStripSample& s) {
        return s.at >= run.to && s.at < shown[i + 1].from && s.inked == 0 && s.text.empty();
      });
      EXPECT_TRUE(emptied) << "the strip empty after the clear";
      ++clearsSeen;
    }
    for (const std::string& colour : statement.colours) {
      const auto painted = run.colours.find(colour);
      EXPECT_GT(painted != run.colours.end() ? painted->second : 0, 10) << "painted in " << colour;
    }
    if (i == 0) continue;
    // Over the loop's end the earlier statement's time is the loop's length behind.
    int64_t apart = statement.fromMs - statements[(index + n - 1) % n].fromMs;
    if (apart < 0) apart += loopMs;
    EXPECT_NEAR((double)(run.from - shown[i - 1].from), (double)apart, (double)kToleranceMs) << "at the broadcast's times";
  }
  EXPECT_GE(clearsSeen, 1) << "statements cleared early seen";
}

}  // namespace
