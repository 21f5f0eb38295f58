// The hidden window in this process: where it looks for Pelko.ksr and when it
// polls, seen through the tuner box it raises while the tuner is away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "HideMainFrame.h"
#include "ListFileText.h"
#include "ReservationPoll.h"
#include "crt/time64.h"
#include "device/tuner_control.h"
#include "kernel/clock.h"
#include "paths/pathmap.h"

namespace {

// The tests run the hidden frame on their own thread and learn of each poll indirectly: with the
// tuner away, a due entry makes a poll raise a message box, whose time and type the fixture's
// policy records. SetUp must set the tuner, clock and policy before a test creates its frame,
// since the frame's timer starts with it. Frame timers fire only while PumpUntil dispatches
// messages. The last test leaves polling aside and checks the list file's bytes and a read back.
constexpr double kClockSpeed = 10;

// The deadline is an absolute time on the layer clock, not a duration. Done is asked only between
// full drains of the queue, so two boxes raised in one drain would both be recorded before the
// loop stops.
void PumpUntil(uint64_t virtualDeadline, const std::function<bool()>& done = [] { return false; }) {
  MSG msg;
  while (PelkoNow() < virtualDeadline && !done()) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
}

// Fields are written without leading zeros, as in 2009/1/5 9:0:0. The tm year counts from 1900 and
// its month from 0, hence the two additions.
std::u16string FileTime(__time64_t moment) {
  struct tm parts {};
  _localtime64_s(&parts, &moment);
  return PelkoUtf8ToUtf16(std::to_string(parts.tm_year + 1900) + "/" + std::to_string(parts.tm_mon + 1) + "/" +
                          std::to_string(parts.tm_mday) + " " + std::to_string(parts.tm_hour) + ":" +
                          std::to_string(parts.tm_min) + ":" + std::to_string(parts.tm_sec));
}

class HiddenWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kManagerClassName;
    // The result is ignored because from the second test on the class is already registered.
    RegisterClassW(&wc);
    m_documents = std::getenv("XDG_DOCUMENTS_DIR");
    mkdir((m_documents + "/Pelko").c_str(), 0700);
    // A list left behind by an earlier run would raise boxes that the test did not ask for.
    unlink(ListPath().c_str());
    PelkoTunerSetPresence(false, false);
    PelkoSetClockSpeed(kClockSpeed);
    // Answering at once keeps a box from blocking the pump, and the default answer stands for a
    // user who does nothing.
    PelkoSetMessageBoxPolicy([this](const PelkoMessageBoxRecord& box) {
      m_boxTimes.push_back(PelkoNow());
      m_boxTypes.push_back(box.type);
      return PelkoDefaultMessageBoxAnswer(box.type);
    });
  }
  void TearDown() override {
    // The policy holds a pointer to this fixture, so it has to go before the fixture is destroyed.
    PelkoSetMessageBoxPolicy(nullptr);
    PelkoSetClockSpeed(1);
    PelkoTunerSetPresence(true, false);
    unlink(ListPath().c_str());
  }
  std::string ListPath() const { return m_documents + "/Pelko/Pelko.ksr"; }
  // Started 60 s ago and ending in 600 s, the entry stays due through the longest test, which
  // pumps for 60 s.
  void WriteDueEntry() {
    const __time64_t now = _time64(nullptr);
    CString text;
    text.Format(u"Version=1.1\nEntries=1\nSName0=NHK\nCH0=0\nStart0=%s\nEnd0=%s\n", FileTime(now - 60).c_str(),
                FileTime(now + 600).c_str());
    std::ofstream(ListPath(), std::ios::binary) << ListFileBytes(text);
  }

  std::string m_documents;
  std::vector<uint64_t> m_boxTimes;
  std::vector<UINT> m_boxTypes;
};

}  // namespace

TEST_F(HiddenWindowTest, DataFolderIsTheDocumentsFolder) {
  CHideMainFrame frame;
  ASSERT_NE(frame.GetSafeHwnd(), nullptr);
  EXPECT_EQ(PelkoToNativePath(frame.DataFolder()), m_documents + "/Pelko/");
  EXPECT_FALSE(IsWindowVisible(frame.GetSafeHwnd()));
  EXPECT_EQ(GetWindowLongW(frame.GetSafeHwnd(), GWL_STYLE) & (WS_POPUP | WS_VISIBLE), WS_POPUP);
}

TEST_F(HiddenWindowTest, PollsAfterTenSecondsThenEveryTenWhilePendingAndThirtyWhileIdle) {
  // Taken before the frame starts its timer: no poll can come early from here.
  const uint64_t created = PelkoNow();
  CHideMainFrame frame;
  // The first poll finds no file; the entry written after it is seen 30 s later.
  PumpUntil(created + 13000);
  EXPECT_TRUE(m_boxTimes.empty());
  WriteDueEntry();
  // The second box is expected near 10 + 30 + 10 = 50 s, so the limit leaves about 10 s to spare.
  PumpUntil(created + 60000, [&] { return m_boxTimes.size() >= 2; });
  ASSERT_EQ(m_boxTimes.size(), 2u);
  EXPECT_GE(m_boxTimes[0] - created, 39000u);
  EXPECT_LE(m_boxTimes[0] - created, 43000u);
  // The No answer leaves the entry in the file, so it is still pending and the shorter interval
  // applies.
  EXPECT_GE(m_boxTimes[1] - m_boxTimes[0], 9500u);
  EXPECT_LE(m_boxTimes[1] - m_boxTimes[0], 12500u);
  // Nobody answered: the default button is No.
  EXPECT_EQ(m_boxTypes[0], (UINT)(MB_YESNO | MB_DEFBUTTON2));
}

TEST_F(HiddenWindowTest, FirstPollComesTenSecondsAfterCreation) {
  WriteDueEntry();
  const uint64_t created = PelkoNow();
  CHideMainFrame frame;
  PumpUntil(created + 20000, [&] { return !m_boxTimes.empty(); });
  ASSERT_EQ(m_boxTimes.size(), 1u);
  EXPECT_GE(m_boxTimes[0] - created, 9500u);
  EXPECT_LE(m_boxTimes[0] - created, 12500u);
}

TEST_F(HiddenWindowTest, RewriteIsUtf16WithRenumberedKeysAndFullReadKeepsOrderAndEndedEntries) {
  CHideMainFrame frame;
  CList<CChannelItem> entries;
  // Twelve entries reach the two-digit keys 10 and 11. Channels run against the positions, so the
  // entry at k = 0 has channel 11 and a sort or a mix-up of key and channel would show.
  for (int k = 0; k < 12; ++k) {
    CChannelItem item;
    item.station.Format(u"局%d", 11 - k);
    item.channel = 11 - k;
    item.SetStart(2009, 1, 5, 9, 0);
    item.SetEnd(2009 + 11 - k, 12, 31, 23, 59);  // in reverse order, most of them ended
    entries.AddTail(item);
  }
  ASSERT_TRUE(frame.WriteReservationList(entries));

  std::string text;
  if (FILE* pipe = popen(("iconv -f UTF-16LE -t UTF-8 '" + ListPath() + "'").c_str(), "r")) {
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, got);
    EXPECT_EQ(pclose(pipe), 0);
  }
  // Named as UTF-16LE, the input keeps its byte order mark through iconv, which turns it into the
  // three bytes EF BB BF at the front.
  std::string expected = "\xEF\xBB\xBFVersion=1.1\nEntries=12\n";
  for (int k = 0; k < 12; ++k) {
    const std::string n = std::to_string(k), c = std::to_string(11 - k);
    expected += "SName" + n + "=局" + c + "\nCH" + n + "=" + c + "\nStart" + n + "=2009/1/5 9:0:0\nEnd" + n + "=" +
                std::to_string(2020 - k) + "/12/31 23:59:0\n";
  }
  EXPECT_EQ(text, expected);

  CList<CChannelItem> read;
  frame.ReadReservationList(read);
  ASSERT_EQ(read.GetCount(), 12);
  int k = 0;
  for (POSITION pos = read.GetHeadPosition(); pos != nullptr; ++k) {
    const CChannelItem& item = read.GetNext(pos);
    EXPECT_EQ(item.channel, 11 - k);
    // The file has no key for kind or state, so these values cannot come from its text.
    EXPECT_EQ(item.kind, CString(u"Video"));
    EXPECT_EQ(item.state, 1);
  }
}
