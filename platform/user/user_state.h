// The user area's state: window classes, windows and per-thread queues, all
// guarded by one lock. Window procedures are never called with it held.
#pragma once

#include <sys/types.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "user/input_state.h"
#include "user/messages.h"
#include "user/window.h"

struct PelkoWindowClass {
  WNDCLASSEXW info{};
  std::u16string name;
  ATOM atom = 0;
  int windowCount = 0;
};

struct PelkoWindow {
  HWND hwnd = nullptr;
  std::shared_ptr<PelkoWindowClass> windowClass;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::u16string title;
  HWND parent = nullptr;  // child windows only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  DWORD threadId = 0;
  RECT rect{};
  // How far the client area lies inside the window on each side (the frame,
  // the caption), as WM_NCCALCSIZE last answered.
  RECT nonClient{};
  // While maximised, or minimised from maximised: the rectangle a restore
  // returns to, and whether a restore from minimised maximises again.
  RECT normalRect{};
  bool restoreToMaximized = false;
  bool needsPaint = false;
  bool frameNeedsPaint = false;
  bool captionActive = false;
  // When it was last activated (a count that grows), 0 never: the popup of an
  // owner that last had the activation is the one the person works in.
  uint64_t activatedAt = 0;
  HICON icons[2] = {nullptr, nullptr};  // ICON_SMALL, ICON_BIG
  HMENU menu = nullptr;                  // top-level windows: the menu bar
  bool destroying = false;
  // The modal loops that hold it off (WS_DISABLED while any does), and
  // whether the program left it enabled beneath them.
  int modalHolds = 0;
  bool enabledBeneathHolds = false;
  // The messages other processes may send or post it, once it named them.
  bool namesRemoteMessages = false;
  std::vector<UINT> remoteMessages;
};

// A message sent across threads, waiting for its answer.
struct PelkoSentMessage {
  MSG msg{};
  DWORD senderThread = 0;
  DWORD receiverThread = 0;
  bool done = false;
  LRESULT result = 0;
  // Called with the answer on the receiving thread, before its handler's
  // caller goes on (a peer process is answered even if this one then ends).
  std::function<void(LRESULT)> onReply;
  // Its sender, the foreground process, lets the handler take the foreground.
  bool grantsForeground = false;
};

struct PelkoTimer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  uint64_t due;
  TIMERPROC proc;
  uint64_t order;
};

struct PelkoThreadQueue {
  DWORD threadId = 0;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<PelkoSentMessage>> sent;
  std::vector<PelkoTimer> timers;
  bool quitPosted = false;
  int quitCode = 0;
  int inSendDepth = 0;  // sent messages being handled on this thread
  LONG lastMessageTime = 0;
  PelkoThreadInput input;
};

std::mutex& PelkoUserLock();
// Lock held for the five below.
PelkoWindow* PelkoFindWindowLocked(HWND hwnd);
// Sets the window's needsPaint and, when set, notes it among the windows that
// may wait for WM_PAINT, so that a poll of the queue looks at those and not
// at every window. Entries whose window no longer waits are dropped by the reader.
void PelkoMarkNeedsPaintLocked(PelkoWindow& w);
std::set<HWND>& PelkoWindowsToPaintLocked();
std::map<HWND, std::unique_ptr<PelkoWindow>>& PelkoWindowsLocked();
PelkoThreadQueue* PelkoQueueOfThreadLocked(DWORD threadId);
std::map<DWORD, std::unique_ptr<PelkoThreadQueue>>& PelkoQueuesLocked();
// Top-level windows front to back, topmost ones first. Lock held.
std::vector<HWND>& PelkoTopLevelOrderLocked();
// Moves a top-level window in that order as SetWindowPos's insertAfter says
// (HWND_TOPMOST and HWND_NOTOPMOST set and clear WS_EX_TOPMOST). Lock held.
void PelkoPlaceTopLevelLocked(HWND hwnd, HWND insertAfter);

// The visible children under an area of the window's client area, when it
// does not clip them, paint again after it (BeginPaint: the window's painting
// there lands on them, also on children that painted since it was invalidated).
void PelkoInvalidateChildrenUnder(HWND window, const RECT& area, BOOL erase);
// Fits a maximised top-level window to its monitor's work area as it is now.
void PelkoFitMaximizedWindow(HWND window);

// The calling thread's queue, created on first use.
PelkoThreadQueue& PelkoCurrentQueue();
// Whether a window handle belongs to another process (its pid is in the handle).
bool PelkoIsRemoteWindow(HWND hwnd);
pid_t PelkoWindowProcess(HWND hwnd);
// Calls a window procedure on the calling thread (which must own the window).
LRESULT PelkoCallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends to a window of another thread of this process without waiting:
// `onReply` gets the answer on the window's thread. Null with the error set
// when the window is gone.
std::shared_ptr<PelkoSentMessage> PelkoQueueSentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                        std::function<void(LRESULT)> onReply,
                                                        bool grantsForeground = false);
// Whether the calling thread is handling a sent message whose sender lets it
// take the desktop's foreground.
bool PelkoHandlingForegroundGrant();
// Takes back a message queued above that is no longer awaited; its answer,
// if it comes, is dropped.
void PelkoWithdrawSentMessage(const std::shared_ptr<PelkoSentMessage>& sent);
// Removes queued messages and timers of a window being destroyed. Lock held.
void PelkoPurgeWindowLocked(HWND hwnd);
// Wakes a thread's message wait.
void PelkoWakeQueue(DWORD threadId);
// A local top-level window appeared, changed title or went away.
void PelkoPublishTopLevelWindows();
