// The graph-event dispatch, the caption queue, the broadcast clock, programme
// rows and the start-up timer of the main window, against fake graphs.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "GraphEventCodes.h"
#include "MenuWndEvents.h"
#include "lists_test_support.h"

using namespace app_test;

namespace {

// A graph's event queue whose events a test lines up.
class FakeEvents : public IMediaEventEx {
 public:
  // One queued notification; a test puts BSTR pointers into the parameters as LONG_PTR where a
  // handler expects a byte block.
  struct Event {
    long code;
    LONG_PTR param1, param2;
  };
  // The front is the next event GetEvent hands out, so push_back order is the order in which the
  // window sees them.
  std::deque<Event> events;
  std::vector<long> freed;
  // Makes GetEvent fail even with events lined up, so a test can tell a failing queue from an
  // empty one; the events then stay where they are.
  bool failAll = false;
  // Set when its graph has gone with the player: the queue may no longer be touched.
  bool gone = false;
  // Counts GetEvent and FreeEventParams calls made while gone is set. The fake itself outlives its
  // supposed graph, so a late call shows up as a number to compare with 0 instead of a use of
  // freed memory.
  int touchedWhenGone = 0;

  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The fake is a plain member of FakePlayer, so its lifetime does not hang on reference counts
  // and a constant is enough.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetEventHandle(OAEVENT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetEvent(long* code, LONG_PTR* p1, LONG_PTR* p2, long) override {
    touchedWhenGone += gone ? 1 : 0;
    // This failure is what ends the window's read loop: with events left, each call takes one away
    // until the queue is empty. The touch is counted first, so a call that fails is noticed as
    // well.
    if (failAll || events.empty()) return E_ABORT;
    *code = events.front().code;
    *p1 = events.front().param1;
    *p2 = events.front().param2;
    events.pop_front();
    return S_OK;
  }
  STDMETHODIMP WaitForCompletion(long, long*) override { return E_NOTIMPL; }
  STDMETHODIMP CancelDefaultHandling(long) override { return E_NOTIMPL; }
  STDMETHODIMP RestoreDefaultHandling(long) override { return E_NOTIMPL; }
  STDMETHODIMP FreeEventParams(long code, LONG_PTR, LONG_PTR) override {
    touchedWhenGone += gone ? 1 : 0;
    // Records the code only, which lets a test compare how many events were released with how many
    // were lined up.
    freed.push_back(code);
    return S_OK;
  }
  STDMETHODIMP SetNotifyWindow(OAHWND, long, LONG_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP SetNotifyFlags(long) override { return E_NOTIMPL; }
  STDMETHODIMP GetNotifyFlags(long*) override { return E_NOTIMPL; }
};

class FakePlayer : public CEventPlayer {
 public:
  FakeEvents events;
  // The defaults describe a running live broadcast. SetBroadcastClock turns a time down when live
  // is FALSE or timeShiftPaused is TRUE, so tests of the clock depend on these values.
  BOOL file = FALSE, live = TRUE, timeShiftPaused = FALSE;
  LONGLONG videoTime = 0;
  int decoderCaptionClears = 0;
  std::vector<LONGLONG> seeks;

  IMediaEventEx* MediaEvents() override { return &events; }
  BOOL IsFile() const override { return file; }
  BOOL IsLive() const override { return live; }
  BOOL IsTimeShiftPaused() const override { return timeShiftPaused; }
  LONGLONG GetVideoTime() override { return videoTime; }
  void ClearDecoderCaption() override { ++decoderCaptionClears; }
  HRESULT SetPosition(LONGLONG position, int) override {
    seeks.push_back(position);
    return S_OK;
  }
};

class FakeSurface : public CEventSurface {
 public:
  std::vector<std::string> shown;
  int redraws = 0, clears = 0;
  void UpdateSurface(CEventPlayer*, int) override { ++redraws; }
  // The length is passed on explicitly, so a statement with zero bytes in it is recorded whole,
  // and the copy stays valid after the caller's buffer is gone.
  void SetBinaryCaption(const BYTE* data, int length) override { shown.emplace_back((const char*)data, (size_t)length); }
  void ClearCaption() override { ++clears; }
};

// The programme titles the window was sent, read as the main window reads
// WM_SET_PROGRAM_TITLE: its wParam is the text.
std::vector<std::u16string> g_programTitles;

// The text is copied while the message is being handled, since the pointer in wParam belongs to
// the sender. The titles go to a global because a window procedure has no FakeMainWindow to write
// to; a test that reads them clears them first.
LRESULT CALLBACK FakeMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SET_PROGRAM_TITLE) {
    g_programTitles.emplace_back(reinterpret_cast<const WCHAR*>(wParam));
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class FakeMainWindow : public CMenuWndEvents {
 public:
  // Puts the fakes where the base class looks for its player, surface and window. Each test builds
  // its own object, so the class is registered again and again: later registrations fail, and the
  // class from the first one goes on serving. A message-only window is never seen but still
  // receives sent and posted messages.
  FakeMainWindow() {
    App();
    WNDCLASSW wc{};
    wc.lpfnWndProc = FakeMainWindowProc;
    wc.lpszClassName = u"GraphEventsTestWindow";
    RegisterClassW(&wc);
    m_hMainWnd = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    m_pPlayer = &player;
    m_pSurface = &surface;
    m_bShowCaption = TRUE;
  }
  ~FakeMainWindow() override { DestroyWindow(m_hMainWnd); }

  using CMenuWndEvents::EndOpeningNamedAtStart;

  FakePlayer player;
  FakeSurface surface;
  std::vector<std::string> calls;
  std::vector<EpgRow> rows;
  BOOL tunerOpen = TRUE;
  // Runs inside the picture size's handler.
  std::function<void()> duringSize;

  // The messages posted to the window, leaving its queue empty.
  std::vector<MSG> Posted() {
    // Takes messages off the queue, so a second call reports only what was posted in between.
    // WM_TIMER is removed but not reported, so that a timer coming due cannot change the counts a
    // test compares.
    std::vector<MSG> posted;
    MSG msg;
    while (PeekMessageW(&msg, m_hMainWnd, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_TIMER) posted.push_back(msg);
    }
    return posted;
  }

 protected:
  // The handlers from here on write a line of text into the one list, calls, so a test can compare
  // their arguments and also their order across different handlers.
  void OnPlaybackComplete() override { calls.push_back("complete"); }
  void OnFileClose() override { calls.push_back("close"); }
  void ShowOsdMessage(UINT id, const CString& text) override {
    calls.push_back("osd " + std::to_string(id) + ":" + PelkoUtf16ToUtf8(text.GetString()));
  }
  void OnVideoSizeChanged(LONG_PTR a, LONG_PTR b) override {
    calls.push_back("size " + std::to_string(a) + "x" + std::to_string(b));
    // Called after the size is recorded and before control returns to the event loop, the moment
    // at which a real layout could let other messages in.
    if (duringSize) duringSize();
  }
  void OnSignalLevel(LONG_PTR a, LONG_PTR b) override { calls.push_back("signal " + std::to_string(a) + "/" + std::to_string(b)); }
  void TogglePlayPause() override { calls.push_back("pause"); }
  void OnTimeShiftWriteFailed(DWORD error) override { calls.push_back("ring failed " + std::to_string(error)); }
  void ShowBroadcastClock() override { calls.push_back("clock"); }
  // Keeps a copy of the row for the test to inspect after the call. The fields are copied one by
  // one because the title marks go through CopyTagMarks.
  BOOL SetChannelWindowEpgRow(const EpgRow& row) override {
    EpgRow copy;
    copy.index = row.index;
    copy.start = row.start;
    copy.duration = row.duration;
    copy.title = row.title;
    copy.description = row.description;
    copy.fromFile = row.fromFile;
    CopyTagMarks(copy.titleMarks, row.titleMarks);
    rows.push_back(std::move(copy));
    return TRUE;
  }
  BOOL IsTunerOpen() override { return tunerOpen; }
};

// Allocates by byte count, so zero bytes and odd lengths survive; SysStringByteLen later gives
// back the exact size.
BSTR Bytes(const std::string& bytes) { return SysAllocStringByteLen(bytes.data(), (UINT)bytes.size()); }

// Builds a caption statement: 8 bytes of time, 2 bytes of data length with the low byte first,
// then the data. Caption(5, "abc") is 8 + 2 + 3 = 13 bytes long, with 3 and 0 as its length bytes.
BSTR Caption(LONGLONG time, const std::string& data) {
  std::string blob(reinterpret_cast<const char*>(&time), 8);
  blob += (char)(data.size() & 0xFF);
  blob += (char)(data.size() >> 8);
  return Bytes(blob + data);
}

// An EpgEventData with the given start and duration hours.
BSTR EpgEvent(int hour, int durationHours, const std::string& name, const std::string& text) {
  // A header of 20 bytes comes first, with the name and the text behind it, each closed by a zero
  // byte. The date is fixed at 2009/01/05, the start minute at 30 and the duration's minutes at
  // 45; only the hours vary.
  std::string e(20, '\0');
  e[2] = (char)(2009 & 0xFF);
  e[3] = (char)(2009 >> 8);
  e[4] = 1, e[5] = 5, e[6] = (char)hour, e[7] = 30, e[8] = 0;
  e[9] = (char)durationHours, e[10] = 45, e[11] = 0;
  // Each length is written into one byte, so names and texts given here have to stay short.
  e[16] = (char)name.size();
  e[18] = (char)text.size();
  e += name + '\0' + text + '\0';
  // The total can be filled in only after the strings are appended. A name of 10 bytes and a text
  // of 4 give 20 + 10 + 1 + 4 + 1 = 36.
  e[0] = (char)e.size();
  return Bytes(e);
}

BSTR Index(int index) { return Bytes(std::string(reinterpret_cast<const char*>(&index), 4)); }

TEST(GraphEvents, NotificationsOfAnotherGraphAreRefused) {
  FakeMainWindow w;
  FakeEvents other;
  w.player.events.events.push_back({EC_PAUSED, 0, 0});
  // An lParam that is not the current player's event interface yields 0, and so does a null one.
  // Otherwise a notification still on its way from an earlier graph would drain the present one's
  // queue.
  EXPECT_EQ(w.OnGraphNotify(0, reinterpret_cast<LPARAM>(&other)), 0);
  EXPECT_EQ(w.OnGraphNotify(0, 0), 0);
  EXPECT_EQ(w.player.events.events.size(), 1u) << "the queue is not touched";
  w.player.events.failAll = true;
  // The result says that the notification belonged to this graph, not that an event was read: it
  // is 1 although GetEvent fails at once.
  EXPECT_EQ(w.OnGraphNotify(0, reinterpret_cast<LPARAM>(&w.player.events)), 1);
  w.m_pPlayer = nullptr;
  EXPECT_EQ(w.OnGraphNotify(0, reinterpret_cast<LPARAM>(&w.player.events)), 0);
}

TEST(GraphEvents, EachCodeDoesItsActionAndEveryParameterIsFreedOnce) {
  FakeMainWindow w;
  // The broadcast time sent below is the present one, because SetBroadcastClock refuses a time too
  // far behind the machine's clock and m_bClockSet would then stay unset.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::string time(reinterpret_cast<const char*>(&now), sizeof now);
  auto& q = w.player.events.events;
  q.push_back({EC_COMPLETE, 0, 0});
  q.push_back({EC_PAUSED, 0, 0});
  q.push_back({EC_OLE_EVENT, 0, reinterpret_cast<LONG_PTR>(Caption(5, "abc"))});
  // The first parameter picks the message: 0x10001 leads to 157, 0x1 to 156 and 0x100 to the
  // failure text 221, which prints the second parameter as a hexadecimal code.
  q.push_back({EC_SNAPSHOT_RESULT, 0x10001, 0});
  q.push_back({EC_SNAPSHOT_RESULT, 0x1, 0});
  q.push_back({EC_SNAPSHOT_RESULT, 0x100, 0x8007000E});
  q.push_back({EC_VIDEO_SIZE, 320, 180});
  q.push_back({EC_EPG_EVENT, reinterpret_cast<LONG_PTR>(Index(1)), reinterpret_cast<LONG_PTR>(EpgEvent(9, 1, "\x30\x21", ""))});
  // One event, two recorded actions: the on-screen warning 198, then a signal level made of the
  // parameter 3 and a 10000 that the handler supplies.
  q.push_back({EC_TUNER_SIGNAL_LOST, 3, 0});
  q.push_back({EC_TIMESHIFT_FULL, 0, 0});
  q.push_back({EC_TIMESHIFT_WRITE_FAILED, ERROR_DISK_FULL, 0});
  q.push_back({EC_TUNER_SIGNAL_LEVEL, 500, 900});
  q.push_back({EC_COMPLETE, 0, 0});
  q.push_back({EC_BROADCAST_TIME, reinterpret_cast<LONG_PTR>(Bytes("t")), reinterpret_cast<LONG_PTR>(Bytes(time))});
  q.push_back({EC_RESYNC_SEEK, 0, 0});
  // A code without an action of its own; its parameters still have to be freed, and it counts
  // among the 14 below.
  q.push_back({0x7777, 0, 0});
  q.push_back({EC_COMPLETE, 0, 0});
  // Set beforehand so that the completion has something to clear.
  w.m_bResume = TRUE;
  EXPECT_EQ(w.OnGraphNotify(0, reinterpret_cast<LPARAM>(&w.player.events)), 1);

  // Three completions were lined up, at the start, in the middle and at the end, yet "complete"
  // appears once and last, after the actions of the events that came between them.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"osd 157:キャプチャ", "osd 156: 現在画面をクリップボードでコピー ",
                                               "osd 221: 画面キャプチャ失敗 : 間違いコード 0x8007000E ", "size 320x180",
                                               "osd 198:信号レベルが低下しています", "signal 3/10000", "pause",
                                               "ring failed 112", "signal 500/900", "clock", "complete"}));
  EXPECT_FALSE(w.m_bResume) << "a medium that played to its end does not resume";
  EXPECT_EQ(w.surface.redraws, 1);
  // The caption event only queues its statement; showing it is left to ShowDueCaption.
  EXPECT_EQ(w.m_captions.GetCount(), 1);
  ASSERT_EQ(w.rows.size(), 1u);
  EXPECT_EQ(w.rows[0].title, CString(u"亜"));
  EXPECT_TRUE(w.m_bClockSet);
  EXPECT_EQ(w.player.seeks, (std::vector<LONGLONG>{0}));
  // 17 events went in and 3 of them were completions, which leaves 14. The queue has been drained
  // by now, so q.size() adds 0.
  EXPECT_EQ(w.player.events.freed.size(), q.size() + 14u) << "all but the three completions";
  for (long code : w.player.events.freed) EXPECT_NE(code, EC_COMPLETE);
}

TEST(GraphEvents, EventsThatNeedAPlayerOnlyFreeWithout) {
  FakeMainWindow w;
  FakePlayer* player = &w.player;
  // The device loss is lined up first, so the close has to be the first action recorded.
  for (long code : {EC_DEVICE_LOST, EC_SNAPSHOT_RESULT, EC_TIMESHIFT_FULL, EC_RESYNC_SEEK})
    player->events.events.push_back({code, 1, 0});
  // The device loss closes the medium: the rest of that graph's events go unread.
  EXPECT_EQ(w.OnGraphNotify(0, reinterpret_cast<LPARAM>(&player->events)), 1);
  EXPECT_EQ(w.calls.front(), "close");
}

// The picture's size lays the picture out, and the layout sends to the
// renderer's window: what is served meanwhile may end the playback and its
// graph, the queue with it. The loop looks at its player again before it
// frees the event's parameters or reads the next event.
TEST(GraphEvents, AHandlerThatEndsThePlaybackLeavesItsQueueUntouched) {
  FakeMainWindow w;
  // Clears the window's player and marks the queue as gone, both in the middle of handling
  // EC_VIDEO_SIZE. Freeing that event's parameters afterwards would already count as a touch.
  w.duringSize = [&w] {
    w.m_pPlayer = nullptr;
    w.player.events.gone = true;
  };
  w.player.events.events.push_back({EC_VIDEO_SIZE, 320, 180});
  // A second event gives a loop that read on something to find; its GetEvent call would be
  // counted.
  w.player.events.events.push_back({EC_PAUSED, 0, 0});
  EXPECT_EQ(w.OnGraphNotify(0, reinterpret_cast<LPARAM>(&w.player.events)), 1);
  EXPECT_EQ(w.calls, std::vector<std::string>{"size 320x180"});
  EXPECT_EQ(w.player.events.touchedWhenGone, 0);
}

TEST(GraphEvents, ADeliveryRestartEmptiesTheCaptionQueue) {
  FakeMainWindow w;
  auto& q = w.player.events.events;
  // Events are handled in order, so three statements are waiting when the restart arrives behind
  // them.
  for (int i = 0; i < 3; ++i) q.push_back({EC_OLE_EVENT, 0, reinterpret_cast<LONG_PTR>(Caption(i, "x"))});
  q.push_back({EC_DELIVERY_RESTART, 0, 0});
  w.OnGraphNotify(0, reinterpret_cast<LPARAM>(&w.player.events));
  EXPECT_TRUE(w.m_captions.IsEmpty());
}

TEST(CaptionQueue, ReleasesOneDueStatementPerTickOldestFirst) {
  FakeMainWindow w;
  for (int i = 0; i < 3; ++i) {
    BSTR blob = Caption(1000 + i, std::string(1, (char)('a' + i)));
    w.QueueCaption(reinterpret_cast<const BYTE*>(blob), SysStringByteLen(blob));
    // The block is freed before any statement is shown, so the queue has to hold its own copy of
    // the data.
    SysFreeString(blob);
  }
  // The first statement is due at 1000, so at 999 nothing may leave the queue.
  w.player.videoTime = 999;
  w.ShowDueCaption();
  EXPECT_TRUE(w.surface.shown.empty()) << "not yet due";
  w.player.videoTime = 5000;
  // At 5000 all three statements are due, but one tick releases one of them, so it takes three
  // ticks to show a, b and c.
  for (int tick = 0; tick < 3; ++tick) w.OnTimer(kTimerCaptionRelease);
  EXPECT_EQ(w.surface.shown, (std::vector<std::string>{"a", "b", "c"}));

  // Captions off: due statements leave without being shown.
  w.m_bShowCaption = FALSE;
  // Time 1 is long past at 5000, so the statement is due and only the switched-off captions keep
  // it from the surface.
  BSTR blob = Caption(1, "d");
  w.QueueCaption(reinterpret_cast<const BYTE*>(blob), SysStringByteLen(blob));
  w.ShowDueCaption();
  EXPECT_TRUE(w.m_captions.IsEmpty());
  EXPECT_EQ(w.surface.shown.size(), 3u);

  // A picture time past 2^63 still compares as the unsigned number it is.
  w.m_bShowCaption = TRUE;
  w.QueueCaption(reinterpret_cast<const BYTE*>(blob), SysStringByteLen(blob));
  // Read as signed, this value is -2^63 and lies before the statement's time 1, which would hold
  // the caption back; unsigned it is 2^63, well past 1, so the caption is shown as the fourth.
  w.player.videoTime = (LONGLONG)0x8000000000000000ULL;
  w.ShowDueCaption();
  EXPECT_EQ(w.surface.shown.size(), 4u);
  SysFreeString(blob);

  // Without a player the queue is emptied.
  w.QueueCaption(reinterpret_cast<const BYTE*>("\0\0\0\0\0\0\0\0\1\0z"), 11);
  w.m_pPlayer = nullptr;
  w.ShowDueCaption();
  EXPECT_TRUE(w.m_captions.IsEmpty());
}

TEST(CaptionQueue, ItemsCopyTheirData) {
  const BYTE data[] = {1, 2, 3};
  CDLSItem item(7, data, 3);
  CDLSItem copy;
  // Assigns to an existing item, so it is the assignment operator that must duplicate the bytes.
  // If both items shared one buffer, the write to item.data below would turn copy.data[0] into 9.
  copy = item;
  item.data[0] = 9;
  EXPECT_EQ(copy.time, 7);
  ASSERT_EQ(copy.length, 3);
  EXPECT_EQ(copy.data[0], 1);
}

TEST(CaptionQueue, ACountBeyondTheStatementIsCut) {
  FakeMainWindow w;
  std::string blob(8, '\0');
  // The count claims 65535 bytes while 3 follow, so the queued length must be 3. The literal is
  // split because a, b and c are hexadecimal digits and would otherwise be read as part of the
  // \xFF escape.
  blob += "\xFF\xFF" "abc";
  w.QueueCaption(reinterpret_cast<const BYTE*>(blob.data()), (UINT)blob.size());
  ASSERT_EQ(w.m_captions.GetCount(), 1);
  EXPECT_EQ(w.m_captions.GetHead().length, 3);
  // The header takes 8 + 2 = 10 bytes; with 9 the count itself is incomplete.
  w.QueueCaption(reinterpret_cast<const BYTE*>(blob.data()), 9);
  EXPECT_EQ(w.m_captions.GetCount(), 1) << "shorter than its header: dropped";
}

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
  // Nothing is checked for range, so the tables can ask for month 13 or hour 24. The weekday and
  // milliseconds stay 0.
  SYSTEMTIME t{};
  t.wYear = (WORD)year, t.wMonth = (WORD)month, t.wDay = (WORD)day;
  t.wHour = (WORD)hour, t.wMinute = (WORD)minute, t.wSecond = (WORD)second;
  return t;
}

TEST(BroadcastClock, TakesOnlyPlausibleTimes) {
  // Pins the present to 01:00 on 1 February, so that times within two hours behind it fall on the
  // previous day and month and a comparison of hours alone would go wrong.
  const FakeNow now(2009, 2, 1, 1, 0, 0);
  struct Row {
    int line;
    SYSTEMTIME time;
    BOOL live, paused;
    bool taken;
  };
  const Row rows[] = {
      {__LINE__, Time(2009, 1, 31, 23, 59, 59), TRUE, FALSE, true},
      {__LINE__, Time(2009, 13, 1, 0, 0, 0), TRUE, FALSE, false},
      {__LINE__, Time(2009, 1, 31, 24, 0, 0), TRUE, FALSE, false},
      {__LINE__, Time(2009, 1, 31, 23, 60, 0), TRUE, FALSE, false},
      {__LINE__, Time(2009, 1, 31, 22, 59, 0), TRUE, FALSE, false},  // 2 h 1 min behind
      {__LINE__, Time(2009, 1, 31, 23, 1, 0), TRUE, FALSE, true},    // 1 h 59 min behind
      {__LINE__, Time(2030, 6, 1, 12, 0, 0), TRUE, FALSE, true},     // far ahead
      {__LINE__, Time(2009, 2, 1, 1, 0, 0), TRUE, TRUE, false},      // paused in time-shift
      {__LINE__, Time(2009, 2, 1, 1, 0, 0), FALSE, FALSE, false},    // a file plays
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    // A new window for each row, since m_bClockSet would otherwise carry over from a row whose
    // time was taken.
    FakeMainWindow w;
    w.player.live = row.live;
    w.player.timeShiftPaused = row.paused;
    w.SetBroadcastClock(&row.time);
    EXPECT_EQ(w.m_bClockSet != FALSE, row.taken);
  }
}

TEST(BroadcastClock, EveryTickMovesItOnWhetherShownOrNot) {
  const FakeNow now(2009, 2, 1, 0, 0, 0);
  FakeMainWindow w;
  // A clock set to 23:59:58 must read 00:00:00 on 1 February after a single tick: one tick is
  // worth two seconds and carries through minute, hour, day and month.
  const SYSTEMTIME start = Time(2009, 1, 31, 23, 59, 58);
  w.SetBroadcastClock(&start);
  w.OnTimer(kTimerBroadcastClock);
  EXPECT_EQ(w.m_broadcastTime.wMonth, 2);
  EXPECT_EQ(w.m_broadcastTime.wDay, 1);
  EXPECT_EQ(w.m_broadcastTime.wHour, 0);
  EXPECT_EQ(w.m_broadcastTime.wSecond, 0);
}

TEST(EpgRows, RowsAndTheProgrammeTitle) {
  FakeMainWindow w;
  g_programTitles.clear();
  BSTR present = EpgEvent(9, 1, "\x1B\x24\x3B\x7A\x21\x1B\x24\x42\x30\x21", "\x0E\x41\x20\x42");
  w.OnEpgEvent(0, reinterpret_cast<const BYTE*>(present), SysStringByteLen(present), 0);
  // An hour of 165 makes the whole time print as asterisks, the ordinary minute 30 included, while
  // the date before it is still printed.
  BSTR undefined = EpgEvent(165, 165, "", "");
  // Set between the two calls, so the second row is the one expected to be marked as coming from a
  // file.
  w.player.file = TRUE;
  w.OnEpgEvent(1, reinterpret_cast<const BYTE*>(undefined), SysStringByteLen(undefined), 1);
  ASSERT_EQ(w.rows.size(), 2u);
  EXPECT_EQ(w.rows[0].start, CString(u"2009/01/05 09:30:00"));
  EXPECT_EQ(w.rows[0].duration, CString(u"01:45:00"));
  EXPECT_EQ(w.rows[0].title, CString(u"\u5A01亜"));
  EXPECT_EQ(w.rows[0].titleMarks.size(), 2u);
  EXPECT_EQ(w.rows[0].description, CString(u"AB"));
  EXPECT_EQ(w.rows[1].start, CString(u"2009/01/05 **:**:**"));
  EXPECT_EQ(w.rows[1].duration, CString(u"**:**:**"));
  EXPECT_TRUE(w.rows[1].fromFile);
  // The present event's title, not the following one's, goes to the window as text.
  EXPECT_EQ(g_programTitles, std::vector<std::u16string>{u"\u5A01亜"});

  // Lengths that run past the event drop the row.
  std::string bytes((const char*)present, SysStringByteLen(present));
  // Claims a name of 100 bytes in an event that is 36 bytes long; reading it would run past the
  // end of the buffer.
  bytes[16] = 100;
  w.OnEpgEvent(0, reinterpret_cast<const BYTE*>(bytes.data()), (UINT)bytes.size(), 0);
  // 12 bytes do not even cover the 20-byte header, so the length fields at 16 and 18 lie outside
  // the data.
  w.OnEpgEvent(0, reinterpret_cast<const BYTE*>(bytes.data()), 12, 0);
  EXPECT_EQ(w.rows.size(), 2u);
  SysFreeString(present);
  SysFreeString(undefined);
}

TEST(Timers, StartupStepAndCaptionClear) {
  // The rows follow the order of the decisions: without an open tuner nothing is posted, without
  // channels the scan question comes even with playAtStart set, and only then does playAtStart
  // decide about the last channel.
  struct Row {
    int line;
    BOOL tunerOpen;
    int channels;
    int playAtStart;
    UINT message;  // 0: nothing posted
    WPARAM wParam;
  };
  const Row rows[] = {
      {__LINE__, FALSE, 0, 1, 0, 0},
      {__LINE__, TRUE, 0, 1, WM_ASK_CHANNEL_SCAN, 0},
      {__LINE__, TRUE, 3, 1, WM_COMMAND, ID_PLAY_LAST_CHANNEL},
      {__LINE__, TRUE, 3, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    FakeMainWindow w;
    w.tunerOpen = row.tunerOpen;
    w.m_nChannelCount = row.channels;
    w.m_nPlayAtStart = row.playAtStart;
    w.OnTimer(kTimerStartup);
    const std::vector<MSG> posted = w.Posted();
    ASSERT_EQ(posted.size(), row.message != 0 ? 1u : 0u);
    if (row.message != 0) {
      EXPECT_EQ(posted[0].message, row.message);
      EXPECT_EQ(posted[0].wParam, row.wParam);
    }
  }
  FakeMainWindow w;
  w.OnTimer(kTimerCaptionClear);
  // The second tick runs without a surface: the decoder's caption is cleared both times, the
  // surface's once.
  w.m_pSurface = nullptr;
  w.OnTimer(kTimerCaptionClear);
  EXPECT_EQ(w.player.decoderCaptionClears, 2);
  EXPECT_EQ(w.surface.clears, 1) << "each layer only when it exists";
}

// A file named on the command line wins over "play at start" only when some
// of it plays: the start-up step leaves the last channel to the opening's end
// when it is still under way, and plays it when the opening played nothing.
TEST(Timers, TheStartupStepWaitsForWhatTheCommandLineNamed) {
  enum Opening { kEndedPlaying, kEndedWithNothing, kUnderWay };
  struct Row {
    int line;
    const WCHAR* commandLine;
    int playAtStart;
    Opening opening;  // when the start-up step comes
    bool playedAtEnd;  // how an opening under way then ends
    bool atStep, atEnd;  // the last channel asked for then
  };
  const Row rows[] = {
      {__LINE__, u"C:\\clip.ksv", 1, kEndedPlaying, false, false, false},
      {__LINE__, u"C:\\clip.ksv", 1, kEndedWithNothing, false, true, false},
      {__LINE__, u"C:\\clip.ksv", 1, kUnderWay, false, false, true},
      {__LINE__, u"C:\\clip.ksv", 1, kUnderWay, true, false, false},
      {__LINE__, u"C:\\clip.ksv", 0, kUnderWay, false, false, false},
      {__LINE__, u"/iEPG C:\\programme.tvpid", 1, kUnderWay, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    // The command line is in place only while the window is constructed and is taken away right
    // after, so the window has to note then whether a medium was named, and later tests do not
    // inherit it.
    App().m_lpCmdLine = const_cast<LPTSTR>(row.commandLine);
    FakeMainWindow w;
    App().m_lpCmdLine = nullptr;
    w.tunerOpen = TRUE;
    w.m_nChannelCount = 3;
    w.m_nPlayAtStart = row.playAtStart;
    // For a row under way no end is reported before the timer, so the step finds the opening still
    // pending.
    if (row.opening != kUnderWay) w.EndOpeningNamedAtStart(row.opening == kEndedPlaying);
    w.OnTimer(kTimerStartup);
    // Posted empties the queue, so each call judges only what was posted since the one before.
    // Exactly one message must be there; asking twice fails just as not asking does.
    auto askedForTheLastChannel = [&] {
      const std::vector<MSG> posted = w.Posted();
      return posted.size() == 1 && posted[0].message == WM_COMMAND && posted[0].wParam == ID_PLAY_LAST_CHANNEL;
    };
    EXPECT_EQ(askedForTheLastChannel(), row.atStep) << "at the start-up step";
    // For rows whose opening ended before the step this is already a second end and must post
    // nothing. For those under way it is the real end: with playAtStart set and nothing played,
    // the last channel is asked for now.
    w.EndOpeningNamedAtStart(row.playedAtEnd);
    EXPECT_EQ(askedForTheLastChannel(), row.atEnd) << "at the opening's end";
    // Reports "nothing played" once more, the outcome that could ask for the last channel a second
    // time.
    w.EndOpeningNamedAtStart(false);
    EXPECT_TRUE(w.Posted().empty()) << "an opening ends once";
  }
}

}  // namespace
