// The video renderer's window: made and served by a thread of its own, a
// top-level "ActiveMovie Window" until it gets an owner. It repaints through
// its renderer and posts mouse and key messages to the message drain.
#pragma once

#include <atomic>
#include <functional>

#include "base/base.h"
#include "user/user.h"

class CVideoWindow {
 public:
  // `paint` draws the current picture into the window's DC (on the window's thread).
  explicit CVideoWindow(std::function<void(HWND, HDC)> paint);
  ~CVideoWindow();
  CVideoWindow(const CVideoWindow&) = delete;
  CVideoWindow& operator=(const CVideoWindow&) = delete;

  HWND Handle() const { return m_window; }
  void SetDrain(HWND drain) { m_drain = drain; }
  HWND Drain() const { return m_drain; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static DWORD WINAPI ThreadEntry(LPVOID start);
  void Serve(HANDLE created);

  std::function<void(HWND, HDC)> m_paint;
  std::atomic<HWND> m_drain{nullptr};
  HWND m_window = nullptr;
  HANDLE m_thread = nullptr;
  DWORD m_threadId = 0;
};
