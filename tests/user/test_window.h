// A window class for tests that records the messages its windows receive.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

struct SeenMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
};

class MessageLog {
 public:
  void Add(const SeenMessage& m) {
    std::lock_guard<std::mutex> g(lock_);
    seen_.push_back(m);
  }
  std::vector<SeenMessage> Take() {
    std::lock_guard<std::mutex> g(lock_);
    return std::move(seen_);
  }
  // The messages of one kind, in order.
  std::vector<SeenMessage> Of(UINT message) {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<SeenMessage> out;
    for (auto& m : seen_)
      if (m.message == message) out.push_back(m);
    return out;
  }

 private:
  std::mutex lock_;
  std::vector<SeenMessage> seen_;
};

MessageLog& TestLog();
// Registers (once) the class "PelkoTestWindow" whose procedure logs every
// message and answers WM_USER+1 with wParam+lParam.
const WCHAR* TestWindowClass();
HWND MakeTestWindow(HWND parent = nullptr, DWORD style = WS_POPUP, int id = 0, const WCHAR* title = u"");
