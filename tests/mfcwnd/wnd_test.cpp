// CWnd and message maps: handlers by signature, commands, update handlers,
// creation refused by OnCreate, and the end of a window's object.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_PING_INSTANCE = WM_USER + 5000;
constexpr UINT ID_PLAY = 32780;

// Window whose handlers record what reached them, for the tests to compare afterwards. The public
// fields steer it: refuseCreate makes creation fail and playEnabled decides the state of ID_PLAY.
class CTestWnd : public CWnd {
 public:
  std::vector<std::string> calls;
  HWND hwndSeenInCreate = nullptr;
  bool refuseCreate = false;
  BOOL playEnabled = FALSE;
  // Points at a flag of the test, so the end of the window can be seen from outside the object;
  // null means nobody asks.
  bool* destroyedFlag = nullptr;
  UINT lastRangeId = 0;
  std::u16string copied;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    hwndSeenInCreate = m_hWnd;
    calls.push_back("create");
    // Returning -1 from WM_CREATE makes the system destroy the window and the create call fail.
    if (refuseCreate) return -1;
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnDestroy() {
    calls.push_back("destroy");
    CWnd::OnDestroy();
  }
  afx_msg void OnTimer(UINT_PTR id) { calls.push_back("timer " + std::to_string(id)); }
  afx_msg void OnSize(UINT, int cx, int cy) { calls.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  afx_msg LRESULT OnPing(WPARAM, LPARAM) { return 1; }
  afx_msg void OnPlay() { calls.push_back("play"); }
  afx_msg void OnChannel(UINT id) { lastRangeId = id; }
  afx_msg void OnUpdatePlay(CCmdUI* ui) { ui->Enable(playEnabled); }
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT* data) {
    // cbData counts bytes and a character takes two, so 14 bytes become 7 characters. The text is
    // copied because the sender's buffer is valid just while the message is handled.
    copied.assign((const WCHAR*)data->lpData, data->cbData / 2);
    return TRUE;
  }
  afx_msg BOOL OnDeviceChange(UINT event, DWORD_PTR) {
    calls.push_back("device " + std::to_string(event));
    return TRUE;
  }
  // Does not delete the object, since the tests keep these windows on the stack.
  void PostNcDestroy() override {
    if (destroyedFlag) *destroyedFlag = true;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_COPYDATA()
  ON_WM_DEVICECHANGE()
  ON_MESSAGE(WM_PING_INSTANCE, OnPing)
  ON_COMMAND(ID_PLAY, OnPlay)
  ON_COMMAND_RANGE(1000, 1099, OnChannel)
  ON_UPDATE_COMMAND_UI(ID_PLAY, OnUpdatePlay)
END_MESSAGE_MAP()

// A derived map adds to its base's and overrides one entry.
class CDerivedWnd : public CTestWnd {
 protected:
  afx_msg LRESULT OnPingAgain(WPARAM, LPARAM) { return 2; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CTestWnd)
  ON_MESSAGE(WM_PING_INSTANCE, OnPingAgain)
END_MESSAGE_MAP()

TEST(CWnd, MessagesReachTheirHandlers) {
  CTestWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"Pelko", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr));
  EXPECT_EQ(wnd.hwndSeenInCreate, wnd.m_hWnd);  // bound before its first message
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);

  EXPECT_EQ(wnd.SendMessage(WM_PING_INSTANCE), 1);
  // A menu or accelerator command its update handler disables is dropped.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PLAY, 0));
  // This and the send before it arrive while playEnabled is FALSE, one as a menu command and one
  // as an accelerator. Both are dropped, so the list below holds a single "play", from the third
  // send.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PLAY, 1));
  wnd.playEnabled = TRUE;
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PLAY, 1));  // an accelerator's
  // 1042 lies in the mapped range 1000 to 1099, and the shared handler is told which id it was.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(1042, 0));
  EXPECT_EQ(wnd.lastRangeId, 1042u);
  wnd.MoveWindow(0, 0, 640, 480);
  // 0x8000 is 32768, the number the log shows.
  wnd.SendMessage(WM_DEVICECHANGE, 0x8000, 0);
  EXPECT_EQ(wnd.calls, (std::vector<std::string>{"create", "play", "size 640x480", "device 32768"}));

  std::u16string file = u"a.tvpid";
  COPYDATASTRUCT data{0x400, (DWORD)(file.size() * 2), file.data()};
  EXPECT_EQ(wnd.SendMessage(WM_COPYDATA, 0, (LPARAM)&data), TRUE);
  EXPECT_EQ(wnd.copied, file);

  // What the map leaves alone goes to the window's own procedure.
  CString title;
  wnd.GetWindowText(title);
  EXPECT_EQ(title, CString(u"Pelko"));

  wnd.SetTimer(3, 10);
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, so the comparison ends the loop on both.
  // The timer message is dispatched before the break, or its handler would not have logged it.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageW(&msg);
    if (msg.message == WM_TIMER) break;
  }
  wnd.KillTimer(3);
  EXPECT_EQ(wnd.calls.back(), "timer 3");
}

TEST(CWnd, DerivedMapOverridesAndInherits) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
  // The derived map has its own entry for this message, so it wins over the base's, which would
  // return 1. ID_PLAY has no entry there and is found in the base map.
  EXPECT_EQ(wnd.SendMessage(WM_PING_INSTANCE), 2);
  wnd.playEnabled = TRUE;
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PLAY, 0));
  EXPECT_EQ(wnd.calls.back(), "play");
}

TEST(CWnd, UpdateHandlersSetTheCommandState) {
  CTestWnd wnd;
  // Each row gives the expected result of DoUpdate, which says whether an update handler took the
  // request, and the state it leaves. Without one, disableIfNoHandler turns a command off if no
  // command handler exists either: 1050 stays enabled, 4242 does not.
  struct Case {
    UINT id;
    BOOL disableIfNoHandler;
    BOOL handled;
    BOOL enabled;
  } cases[] = {
      {ID_PLAY, TRUE, TRUE, FALSE},  // its update handler disables it
      {1050, TRUE, FALSE, TRUE},     // a command handler but no update handler
      {4242, TRUE, FALSE, FALSE},    // no handler at all
      {4242, FALSE, FALSE, TRUE},
  };
  for (auto& c : cases) {
    // A fresh object for each row, so that a state left by one cannot pass for the result of the
    // next.
    CCmdUI ui;
    ui.m_nID = c.id;
    EXPECT_EQ(ui.DoUpdate(&wnd, c.disableIfNoHandler), c.handled) << c.id;
    EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
  }
}

TEST(CWnd, RefusedCreationAndDestruction) {
  bool ended = false;
  {
    CTestWnd refused;
    refused.refuseCreate = true;
    refused.destroyedFlag = &ended;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    // Checked while the object is still alive, so the flag comes from PostNcDestroy during the
    // failed creation and not from the destructor.
    EXPECT_TRUE(ended);
  }
  ended = false;
  CTestWnd wnd;
  wnd.destroyedFlag = &ended;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
  // Kept aside because m_hWnd is null after destruction, and the lookup below needs the old
  // handle.
  HWND hwnd = wnd.m_hWnd;
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.calls.back(), "destroy");
  EXPECT_TRUE(ended);
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST(CWnd, ChildrenAndTemporaryObjects) {
  CTestWnd parent, child;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(child.Create(nullptr, u"", WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, 1136));
  EXPECT_EQ(parent.GetDlgItem(1136), &child);
  EXPECT_EQ(child.GetParent(), &parent);
  EXPECT_EQ(child.GetDlgCtrlID(), 1136);
  // Created directly through the system call, so no CWnd object belongs to it. GetDlgItem must
  // then make a temporary wrapper, which the permanent lookup does not know.
  HWND plain = CreateWindowExW(0, AfxRegisterWndClass(0), u"", WS_CHILD, 0, 0, 1, 1, parent.m_hWnd,
                               (HMENU)7, nullptr, nullptr);
  CWnd* temporary = parent.GetDlgItem(7);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->m_hWnd, plain);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  // Frees the temporary wrappers, so the pointer obtained above must not be used after this.
  AfxDeleteTempWindows();
}

// The wrappers FromHandle makes on a thread that never idles go with the
// thread; one asked for later at the thread's end (by a destructor that runs
// after the table went) is still a wrapper of that window.
TEST(CWnd, TemporaryObjectsGoWithTheirThread) {
  HWND plain = CreateWindowExW(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
  // Its destructor asks for a wrapper late in the thread's end and writes the handle it finds
  // through seen.
  struct AtThreadEnd {
    HWND window = nullptr;
    HWND* seen = nullptr;
    ~AtThreadEnd() {
      if (window) *seen = CWnd::FromHandle(window)->m_hWnd;
    }
  };
  HWND seenEarly = nullptr, seenLate = nullptr;
  std::thread worker([&] {
    // Made before the thread's first wrapper, so it ends after they are gone.
    static thread_local AtThreadEnd late;
    late.window = plain;
    late.seen = &seenLate;
    seenEarly = CWnd::FromHandle(plain)->m_hWnd;
  });
  // Joining also waits for the thread-local destructors, so seenLate is written before it is read,
  // and the local variables it points to are still there.
  worker.join();
  EXPECT_EQ(seenEarly, plain);
  EXPECT_EQ(seenLate, plain);
  // A window can be destroyed just by the thread that made it, which is this one and not the
  // worker.
  DestroyWindow(plain);
}

TEST(CWnd, StylesChangeOnlyWhenAskedBitsDiffer) {
  CTestWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(WS_EX_APPWINDOW, nullptr, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_TRUE(wnd.ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW));
  EXPECT_EQ(wnd.GetExStyle() & (WS_EX_APPWINDOW | WS_EX_TOOLWINDOW), (DWORD)WS_EX_TOOLWINDOW);
  // The first call already removed one bit and set the other, so the same request leaves the style
  // as it was and returns FALSE.
  EXPECT_FALSE(wnd.ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW));  // nothing left to change
  // The third argument carries SetWindowPos flags, here asking for the frame to be worked out
  // again after the change.
  EXPECT_TRUE(wnd.ModifyStyleEx(0, WS_EX_ACCEPTFILES, SWP_FRAMECHANGED));
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(wnd.ModifyStyle(0, WS_MINIMIZEBOX));
  EXPECT_FALSE(wnd.ModifyStyle(0, WS_MINIMIZEBOX));
  EXPECT_TRUE(wnd.DestroyWindow());
}

}  // namespace
