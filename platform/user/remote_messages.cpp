// Messages between processes of one user: each process listens on
// "<runtime folder>/<pid>.sock"; a sender connects, writes one request and
// reads one answer, every step within its time-out. Only plain-value messages
// cross; WM_COPYDATA carries a copy of its bytes. The receiving side is
// PelkoMessageListener.
#include "user/remote_messages.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/errors.h"
#include "kernel/clock.h"
#include "user/message_listener.h"
#include "user/message_wire.h"
#include "user/user_state.h"
#include "user/usererrors.h"
#include "user/window.h"
#include "user/window_directory.h"

namespace {

// How long a post may take to be taken in, on the layer's clock.
constexpr uint64_t kPostAnswerMs = 5000;
// A full backlog is tried again after this long (real time).
constexpr int kConnectRetryMs = 10;
constexpr uint64_t kNoDeadline = UINT64_MAX;
// Connections waiting to be taken in; past it, senders wait in Connect.
constexpr int kListenBacklog = 64;

// The process this one lets take the foreground (ASFW_ANY: every one), 0 for none.
std::atomic<DWORD> g_foregroundAllowed{0};

uint64_t DeadlineAfter(UINT timeoutMs) { return timeoutMs == INFINITE ? kNoDeadline : PelkoNow() + timeoutMs; }

// Real milliseconds to wait before looking at a deadline on the layer's clock
// again: slices short enough to follow a sped-up clock. 0 once it has passed.
int SliceBefore(uint64_t deadline) {
  const uint64_t now = PelkoNow();
  if (now >= deadline) return 0;
  const double real = (double)(deadline - now) / PelkoClockSpeed();
  return (int)std::clamp(real, 1.0, 50.0);
}

// Waits for the socket to be ready before the deadline; false when it passes.
bool WaitReady(int fd, short events, uint64_t deadline) {
  for (;;) {
    const int slice = SliceBefore(deadline);
    if (slice == 0) return false;
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, slice);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

bool WriteAll(int fd, const void* data, size_t size, uint64_t deadline) {
  auto* p = (const char*)data;
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitReady(fd, POLLOUT, deadline)) return false;
      continue;
    }
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size, uint64_t deadline) {
  auto* p = (char*)data;
  while (size > 0) {
    const ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitReady(fd, POLLIN, deadline)) return false;
      continue;
    }
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

// Connects without blocking: a listener whose backlog is full (a stopped or
// stalled process) is tried again until the deadline. False with the error set.
bool Connect(pid_t pid, uint64_t deadline, Socket& socketOut) {
  sockaddr_un address;
  if (!SocketAddress(PelkoProcessSocketPath(pid), address)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  socketOut.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socketOut.fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  for (;;) {
    if (connect(socketOut.fd, (sockaddr*)&address, sizeof address) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      const int slice = SliceBefore(deadline);
      if (slice == 0) break;
      poll(nullptr, 0, std::min(slice, kConnectRetryMs));
      continue;
    }
    if (errno == EINPROGRESS) {
      int error = 0;
      socklen_t length = sizeof error;
      if (!WaitReady(socketOut.fd, POLLOUT, deadline)) break;
      if (getsockopt(socketOut.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return true;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // no process listens there any more
    return false;
  }
  SetLastError(ERROR_TIMEOUT);
  return false;
}

// Connects and writes a request with its WM_COPYDATA bytes before the
// deadline; false with the error set.
bool SendRequest(HWND hwnd, PelkoMessageKind kind, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout,
                 uint64_t deadline, Socket& connection) {
  if (!PelkoMessageCrossesProcesses(message)) {
    SetLastError(ERROR_ACCESS_DENIED);  // its parameters would not mean anything over there
    return false;
  }
  PelkoMessageRequest request{kPelkoMessageMagic, (uint32_t)kind, (uint64_t)(uintptr_t)hwnd, message, timeout,
                              wParam, lParam, 0, 0, 0};
  const void* bytes = nullptr;
  if (message == WM_COPYDATA) {
    auto* data = (const COPYDATASTRUCT*)lParam;
    if (data == nullptr || data->cbData > kPelkoMaxCopyData || (data->cbData > 0 && data->lpData == nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    request.lParam = 0;
    request.copyDataTag = data->dwData;
    request.copyDataBytes = data->cbData;
    bytes = data->lpData;
  }
  const DWORD allowed = g_foregroundAllowed;
  if (allowed == ASFW_ANY || (allowed != 0 && allowed == (DWORD)PelkoWindowProcess(hwnd)))
    request.flags = kPelkoGrantsForeground;
  if (!Connect(PelkoWindowProcess(hwnd), deadline, connection)) return false;
  if (!WriteAll(connection.fd, &request, sizeof request, deadline) ||
      (bytes && !WriteAll(connection.fd, bytes, request.copyDataBytes, deadline))) {
    SetLastError(PelkoNow() >= deadline ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

// Reads the answer before the deadline; false with the error set.
bool ReadReply(const Socket& connection, uint64_t deadline, PelkoMessageReply& reply) {
  if (!ReadAll(connection.fd, &reply, sizeof reply, deadline) || reply.magic != kPelkoMessageMagic) {
    SetLastError(PelkoNow() >= deadline ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!reply.delivered) {
    SetLastError(reply.error ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

}  // namespace

std::string PelkoProcessSocketPath(int pid) { return PelkoRuntimeFolder() + "/" + std::to_string(pid) + ".sock"; }

bool PelkoMessageCrossesProcesses(UINT message) {
  switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_COPYDATA:
      return true;
  }
  // Private and registered messages carry plain values between processes.
  return message >= WM_USER && message <= 0xFFFF;
}

BOOL PelkoTakeRemoteMessages(HWND hwnd, const UINT* messages, int count) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr || count < 0 || (count > 0 && messages == nullptr)) {
    SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  w->namesRemoteMessages = true;
  w->remoteMessages.assign(messages, messages + count);
  return TRUE;
}

bool PelkoWindowTakesRemoteMessage(HWND hwnd, UINT message) {
  if (!PelkoMessageCrossesProcesses(message)) return false;
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr) return false;
  return !w->namesRemoteMessages ||
         std::find(w->remoteMessages.begin(), w->remoteMessages.end(), message) != w->remoteMessages.end();
}

bool PelkoStartMessageListener() {
  static std::once_flag once;
  static bool listening = false;
  std::call_once(once, [] {
    if (PelkoRuntimeFolder().empty()) return;
    const std::string path = PelkoProcessSocketPath(getpid());
    sockaddr_un address;
    // The folder was chosen for its socket paths to fit.
    if (!SocketAddress(path, address)) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    unlink(path.c_str());  // a previous process with this id is gone
    if (bind(fd, (sockaddr*)&address, sizeof address) != 0 || listen(fd, kListenBacklog) != 0 ||
        !PelkoMessageListener::Start(fd)) {
      close(fd);
      unlink(path.c_str());
      return;
    }
    listening = true;
  });
  return listening;
}

extern "C" BOOL WINAPI AllowSetForegroundWindow(DWORD processId) {
  if (processId == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_foregroundAllowed = processId;
  return TRUE;
}

bool PelkoRemotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  const uint64_t deadline = PelkoNow() + kPostAnswerMs;
  Socket connection;
  PelkoMessageReply reply{};
  return SendRequest(hwnd, PelkoMessageKind::Post, message, wParam, lParam, 0, deadline, connection) &&
         ReadReply(connection, deadline, reply);
}

bool PelkoRemoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT& result) {
  const uint64_t deadline = DeadlineAfter(timeoutMs);
  Socket connection;
  PelkoMessageReply reply{};
  if (!SendRequest(hwnd, PelkoMessageKind::Send, message, wParam, lParam, timeoutMs, deadline, connection) ||
      !ReadReply(connection, deadline, reply))
    return false;
  result = (LRESULT)reply.result;
  return true;
}
