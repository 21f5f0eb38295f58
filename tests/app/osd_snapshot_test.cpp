// The OSD line's texts, gates, drawers and hide timer, and the snapshot
// requests: numbering, the folder per source, and hostile station names.
#include <gtest/gtest.h>


#include <filesystem>

#include "CaptureNumbering.h"
#include "OsdText.h"
#include "base/unicode.h"
#include "paths/pathmap.h"
#include "playback_recorders.h"
#include "scratch_folder.h"

using namespace app_test;

namespace {

// The layer's strings are UTF-16; gtest's trace output wants bytes, hence the UTF-8 conversion.
std::string Show(const CString& text) { return PelkoUtf16ToUtf8(std::u16string(text)); }

TEST(OsdText, FormatsTheStringTableMessages) {
  struct Row {
    CString actual;
    const char16_t* expected;
    // Every row is checked by the one EXPECT_EQ in the loop, so gtest alone would report the same
    // line for any failure. Storing __LINE__ here names the row that broke.
    int line;
  };
  // The seek messages take the amount first, then hours, minutes and seconds: 10, 0, 1, 20 gives
  // "10" and "00:01:20". The jump message has no amount, so its three values are all time. The
  // error code has its top bit set, which checks that it prints as unsigned hexadecimal.
  const Row rows[] = {
      {FormatOsdText(kOsdSeekBack, 10, 0, 1, 20), u"10秒後で (00:01:20)", __LINE__},
      {FormatOsdText(kOsdSeekForward, 30, 1, 2, 3), u"30秒前に (01:02:03)", __LINE__},
      {FormatOsdText(kOsdJumpTo, 0, 0, 5), u"移動 (00:00:05)", __LINE__},
      {FormatOsdText(kOsdVolume, 40), u" ボリューム : 40 % ", __LINE__},
      {FormatOsdText(kOsdCaptureFailed, 0xdeadbeefu), u" 画面キャプチャ失敗 : 間違いコード 0xDEADBEEF ", __LINE__},
      {FormatOsdText(kOsdRatioUser, 16, 10), u" 16 X 10  使用者画面モード ", __LINE__},
      {FormatOsdText(kOsdRate, u"1.5"), u" 1.5 倍速再生 ", __LINE__},
      {FormatOsdText(kOsdName, u"StationA"), u"StationA", __LINE__},
      {FormatOsdText(kOsdMaximized), u"画面最大化", __LINE__},
      {FormatOsdText(kOsdDoubleSize), u"拡大200%", __LINE__},
      {FormatOsdText(kOsdClear), u"", __LINE__},
  };
  for (const Row& row : rows) EXPECT_EQ(std::u16string(row.actual), row.expected) << "line " << row.line;
}

TEST(OsdText, ALongNameIsCutAtACharacterBoundary) {
  const std::u16string longName(1000, u'a');
  EXPECT_EQ(FormatOsdText(kOsdName, longName.c_str()).GetLength(), kOsdLineLimit);
  // A pair that would straddle the end goes whole.
  std::u16string paired(kOsdLineLimit - 1, u'b');
  // Each of these characters takes two UTF-16 units. After kOsdLineLimit - 1 letters only the
  // first half of a pair would fit, so the expected length is one short of the limit rather than a
  // line ending in a lone surrogate.
  paired += u"\U0001F4FA\U0001F4FA";
  const CString cut = FormatOsdText(kOsdName, paired.c_str());
  EXPECT_EQ(cut.GetLength(), kOsdLineLimit - 1);
  EXPECT_EQ(std::u16string(cut), std::u16string(kOsdLineLimit - 1, u'b'));
  // The opposite edge: limit - 2 letters plus one pair fill the line exactly, so nothing may be
  // cut.
  std::u16string fits(kOsdLineLimit - 2, u'c');
  fits += u"\U0001F4FA";
  EXPECT_EQ(std::u16string(FitOsdLine(fits.c_str())), fits);
}

class OsdLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.PlayFile(u"C:\\tmp\\clip.ts", 0));
    // Positions count 100 ns units, so this is 90 seconds, or 00:01:30. The seek tests start from
    // it.
    window.Current()->position = 90LL * 10000000;
    // Take returns the recorded calls and empties the list. Dropping those from opening the file
    // lets each test compare only the calls it causes.
    window.Take();
  }
  RecordingPlayback window;
};

TEST_F(OsdLine, ARelativeSeekShowsTheNewPosition) {
  // 90 - 10 = 80 seconds, shown as 00:01:20. The absolute message below reads the same time, so
  // the seek really moved the player and did not just print a sum.
  window.SeekRelativeAndShow(-10);
  EXPECT_EQ(std::u16string(window.lastSurface->osd.back()), u"10秒後で (00:01:20)");
  window.ShowSeekPosition(0);
  EXPECT_EQ(std::u16string(window.lastSurface->osd.back()), u"移動 (00:01:20)");
  // 80 + 3600 = 3680 seconds, or 01:01:20. The amount stays in seconds even when it is a whole
  // hour.
  window.SeekRelativeAndShow(3600);
  EXPECT_EQ(std::u16string(window.lastSurface->osd.back()), u"3600秒前に (01:01:20)");
}

TEST_F(OsdLine, GatesAndDrawers) {
  // Hidden text: messages by id are suppressed, ready texts still show.
  window.m_osd.fontHide = TRUE;
  window.ShowOsdMessage(1, kOsdMute);
  EXPECT_TRUE(window.Take().empty());
  window.ShowOsdText(1, u"録画中");
  EXPECT_EQ(std::u16string(window.lastSurface->osd.back()), u"録画中");
  window.Take();
  window.m_osd.fontHide = FALSE;

  // Not ready: nothing at all.
  window.m_bOsdReady = FALSE;
  window.ShowOsdMessage(1, kOsdMute);
  window.ShowOsdText(1, u"録画中");
  EXPECT_TRUE(window.Take().empty());
  window.m_bOsdReady = TRUE;

  // Drawn into the picture by the decoder, else over it by the surface.
  window.m_osd.drawOnImage = TRUE;
  window.m_osd.duration = 3;
  window.ShowOsdMessage(1, kOsdMute);
  // The old timer is killed before the new text is drawn, so it cannot wipe that text early. The
  // duration is in seconds and the timer period in milliseconds: 3 becomes 3000.
  EXPECT_EQ((CallList{"KillTimer 3012", "player.SetImageOSD", "SetTimer 3012"}), window.Take());
  EXPECT_EQ(std::u16string(window.Current()->imageOsd.back()), u" ミュート ");
  EXPECT_EQ(window.timerPeriods.back(), 3000u);
  window.m_osd.drawOnImage = FALSE;
  // With 0 as first argument the pending timer is still killed but none is set, although the
  // duration is still 3, so the text stays up.
  window.ShowOsdMessage(0, kOsdMute);
  EXPECT_EQ((CallList{"KillTimer 3012", "surface.SetOSD", "surface.UpdateSurface 1"}), window.Take());

  // No player: nothing.
  window.StopPlayback(0);
  window.Take();
  window.ShowOsdMessage(1, kOsdMute);
  EXPECT_TRUE(window.Take().empty());
}

TEST_F(OsdLine, EachMessageRestartsTheHideTimer) {
  window.m_osd.duration = 2;
  window.ShowOsdMessage(1, kOsdFullScreen);
  window.ShowOsdMessage(1, kOsdPreviousScreen);  // a second later
  EXPECT_EQ((CallList{"KillTimer 3012", "surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012",
                      "KillTimer 3012", "surface.SetOSD", "surface.UpdateSurface 1", "SetTimer 3012"}),
            window.Take());
  EXPECT_EQ(window.timerPeriods.back(), 2000u);
  // A Windows timer repeats until killed, so the handler has to stop it as well as clear the line.
  window.OnTimer(kTimerOsdHide);
  EXPECT_EQ((CallList{"KillTimer 3012", "surface.SetOSD empty", "surface.UpdateSurface 1"}), window.Take());
}

TEST_F(OsdLine, PlayStates) {
  struct Row {
    int state;
    const char16_t* text;
    bool timed;
  };
  // Only the pause text, state 2, gets no hide timer: it stays visible for as long as nothing
  // replaces it.
  for (const Row& row : {Row{1, u" 停止 ", true}, Row{2, u" 一時停止 ", false}, Row{3, u" 再生 ", true},
                         Row{205, u" 繰り返し再生 : ON ", true}}) {
    window.ShowPlayState(row.state);
    EXPECT_EQ(std::u16string(window.lastSurface->osd.back()), row.text);
    const CallList calls = window.Take();
    EXPECT_EQ(calls.back() == "SetTimer 3012", row.timed) << row.state;
  }
}

class Snapshots : public ::testing::Test {
 protected:
  void SetUp() override {
    // The capture folder is stored with its trailing backslash, while the folders in the requests
    // are expected to have a single separator before the station's name.
    window.m_strCaptureFolder = (Root() + u"\\").c_str();
  }
  // The same scratch folder in the layer's path form, as the requests carry it. Checks on the disk
  // itself go through folder.Native instead.
  std::u16string Root() const { return PelkoFromNativePath(folder.Native()); }
  bool Exists(const std::string& path) { return std::filesystem::exists(folder.Native(path)); }
  ScratchFolder folder;
  RecordingPlayback window;
};

TEST_F(Snapshots, NumbersSkipTheFilesThatExist) {
  window.CapturePicture();  // no player: nothing
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.CapturePicture();
  ASSERT_EQ(window.Current()->snapshots.size(), 1u);
  RecordingPlayer::Snapshot first = window.Current()->snapshots[0];
  EXPECT_EQ(first.mode, 1);
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(std::u16string(first.prefix), u"StationA");
  EXPECT_EQ(std::u16string(first.folder), Root() + u"\\StationA");
  EXPECT_TRUE(Exists("StationA")) << "the station's folder is made";

  for (const char* name : {"StationA_001.bmp", "StationA_002.bmp", "StationA_003.bmp"})
    folder.Write(std::string("StationA/") + name, "BM");
  // A new start counts from 1 again and passes the three files.
  window.StopPlayback(0);
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  window.CapturePicture();
  window.CapturePicture();
  ASSERT_EQ(window.Current()->snapshots.size(), 2u);
  EXPECT_EQ(window.Current()->snapshots[0].number, 4);
  // The test itself puts no StationA_004.bmp on disk between the two requests, so 5 shows that an
  // accepted request also advances the counter in memory.
  EXPECT_EQ(window.Current()->snapshots[1].number, 5);
  // A refused request spends no number: the next one asks for it again.
  window.Current()->snapshotResult = 0;
  window.CapturePicture();
  EXPECT_EQ(std::u16string(window.lastSurface->osd.back()),
            u" 画面キャプチャ失敗 : ビデオフィルターを捜すことができないです。 ");
  window.Current()->snapshotResult = 1;
  window.CapturePicture();
  window.CapturePicture();
  // The recorder keeps refused requests too: two from before, the refused one and two accepted
  // ones. Hence number 6 appears twice, at indexes 2 and 3.
  ASSERT_EQ(window.Current()->snapshots.size(), 5u);
  EXPECT_EQ(window.Current()->snapshots[2].number, 6);
  EXPECT_EQ(window.Current()->snapshots[3].number, 6);
  EXPECT_EQ(window.Current()->snapshots[4].number, 7);
  // The number is padded to three digits in the names above, but a longer one is written in full,
  // not cut.
  EXPECT_EQ(std::u16string(CaptureFilePath(u"D:\\Cap\\StationA", u"StationA", 1234)),
            u"D:\\Cap\\StationA\\StationA_1234.bmp");
}

TEST_F(Snapshots, AHostileStationNameStaysInsideTheCaptureFolder) {
  ASSERT_TRUE(window.PlayChannel(u"Video", 0, 0));
  // The names cover both slash directions, a drive prefix, a bare parent folder, a control
  // character and nothing but spaces and a dot. The literal with \x01 is split because a hex
  // escape takes every hex digit that follows, so "\x01b" would be the single character 0x1B.
  const char16_t* hostile[] = {u"..\\..\\evil", u"../../evil", u"C:evil", u"..", u"a\x01" u"b", u" . "};
  for (const char16_t* name : hostile) {
    window.Current()->sourceName = name;
    window.CapturePicture();
  }
  const std::filesystem::path root = std::filesystem::canonical(folder.Native());
  // A bad name must still give a picture: each one has to lead to a request, not be skipped.
  ASSERT_EQ(window.Current()->snapshots.size(), std::size(hostile));
  for (const RecordingPlayer::Snapshot& shot : window.Current()->snapshots) {
    SCOPED_TRACE(Show(shot.folder));
    const std::u16string prefix(shot.prefix);
    EXPECT_EQ(prefix.find_first_of(u"\\/:"), std::u16string::npos);
    EXPECT_EQ(prefix.find(u".."), std::u16string::npos);
    EXPECT_EQ(std::u16string(shot.folder), Root() + u"\\" + prefix);
  }
  // Every folder made is a direct child of the capture folder.
  for (const auto& entry : std::filesystem::directory_iterator(root))
    EXPECT_EQ(entry.path().parent_path(), root);
  EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "evil"));
}

TEST_F(Snapshots, ClipboardRequestAndARefusal) {
  window.CopyPicture();  // no player: nothing
  ASSERT_TRUE(window.PlayFile(u"C:\\tmp\\My Clip.ts", 0));
  window.Current()->snapshotResult = 0;
  window.CopyPicture();
  ASSERT_EQ(window.Current()->snapshots.size(), 1u);
  EXPECT_EQ(window.Current()->snapshots[0].mode, 3);
  // A clipboard request, mode 3, names no folder, unlike the file request with mode 1.
  EXPECT_TRUE(window.Current()->snapshots[0].folder.IsEmpty());
  EXPECT_EQ(std::u16string(window.lastSurface->osd.back()),
            u" 画面キャプチャ失敗 : ビデオフィルターを捜すことができないです。 ");
  window.Current()->snapshotResult = 1;
  window.CapturePicture();
  // The prefix is the file name without its directory and extension. back() is needed because the
  // refused clipboard request is still first in the list.
  EXPECT_EQ(std::u16string(window.Current()->snapshots.back().prefix), u"My Clip") << "a file's title";
}

}  // namespace
