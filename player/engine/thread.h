// A worker thread: runs a function with its user data, or run() when no
// function is given, and keeps the result.
#pragma once

#include <windows.h>

#include "kernel/unique_handle.h"

class thread {
 public:
  typedef int (*Function)(void* userData);

  // autoDelete: the object deletes itself when the thread ends.
  explicit thread(BYTE autoDelete = 0);
  virtual ~thread();
  thread(const thread&) = delete;
  thread& operator=(const thread&) = delete;

  virtual int run() { return 0; }

  bool create(Function function, void* userData, BYTE startSuspended);
  // Lets a thread created suspended start.
  bool resume();
  bool setPriority(int priority);
  // 0 waits without limit; false only on time-out.
  bool wait(int milliseconds);
  int result() const { return m_result; }

 private:
  static unsigned __stdcall Body(void* self);

  Function m_function = nullptr;
  BYTE m_autoDelete;
  int m_result = 0;
  void* m_userData = nullptr;
  UniqueHandle m_handle;
  unsigned m_id = 0;
};
