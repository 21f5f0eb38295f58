// Messages between processes of one user: each process listens on
// "<runtime folder>/<pid>.sock"; a sender connects, writes one request and,
// for a send, reads one answer. Only plain-value messages cross; WM_COPYDATA
// carries a copy of its bytes. The receiver refuses peers of another user and
// delivers on the window's own thread, as a send from another thread would.
#include "user/remote_messages.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "kernel/clock.h"
#include "user/peercheck.h"
#include "user/user_state.h"
#include "user/usererrors.h"
#include "user/window_directory.h"

namespace {

constexpr uint32_t kMagic = 0x534D4B50;  // "PKMS"
constexpr uint32_t kMaxCopyData = 16u << 20;
// How long a peer may take to deliver its request once connected (real time).
constexpr int kRequestReadMs = 5000;

enum class Kind : uint32_t { Post = 1, Send = 2 };

struct Request {
  uint32_t magic;
  uint32_t kind;
  uint64_t hwnd;
  uint32_t message;
  uint32_t timeout;
  uint64_t wParam;
  int64_t lParam;
  uint64_t copyDataTag;
  uint32_t copyDataBytes;
  uint32_t reserved;
};

struct Reply {
  uint32_t magic;
  uint32_t delivered;
  int64_t result;
  uint32_t error;
  uint32_t reserved;
};

// Waits for the socket to be ready, in real milliseconds; false on time-out.
bool WaitReady(int fd, short events, int realMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int r = poll(&p, 1, realMs);
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

bool WriteAll(int fd, const void* data, size_t size) {
  auto* p = (const char*)data;
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

// Reads exactly `size` bytes unless the real-time limit passes first.
bool ReadAll(int fd, void* data, size_t size, int realMs) {
  auto* p = (char*)data;
  while (size > 0) {
    if (!WaitReady(fd, POLLIN, realMs)) return false;
    const ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

int Connect(pid_t pid) {
  const std::string path = PelkoProcessSocketPath(pid);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, (sockaddr*)&address, sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends a request with its WM_COPYDATA bytes; the connected socket or -1 with the error set.
int SendRequest(HWND hwnd, Kind kind, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout) {
  if (!PelkoMessageCrossesProcesses(message)) {
    SetLastError(ERROR_ACCESS_DENIED);  // its parameters would not mean anything over there
    return -1;
  }
  Request request{kMagic, (uint32_t)kind, (uint64_t)(uintptr_t)hwnd, message, timeout, wParam, lParam, 0, 0, 0};
  const void* bytes = nullptr;
  if (message == WM_COPYDATA) {
    auto* data = (const COPYDATASTRUCT*)lParam;
    if (data == nullptr || data->cbData > kMaxCopyData || (data->cbData > 0 && data->lpData == nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    request.lParam = 0;
    request.copyDataTag = data->dwData;
    request.copyDataBytes = data->cbData;
    bytes = data->lpData;
  }
  const int fd = Connect(PelkoWindowProcess(hwnd));
  if (fd < 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  if (!WriteAll(fd, &request, sizeof request) || (bytes && !WriteAll(fd, bytes, request.copyDataBytes))) {
    close(fd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  return fd;
}

// Waits for the answer on the layer's clock.
bool ReadReply(int fd, UINT timeout, Reply& reply) {
  const uint64_t deadline = timeout == INFINITE ? UINT64_MAX : PelkoNow() + timeout;
  for (;;) {
    const uint64_t now = PelkoNow();
    if (now >= deadline) return false;
    // Slices of real time short enough to follow a sped-up clock.
    const uint64_t left = deadline - now;
    const int slice = (int)std::min<uint64_t>(std::max<uint64_t>(1, (uint64_t)(left / PelkoClockSpeed())), 50);
    if (WaitReady(fd, POLLIN, slice)) return ReadAll(fd, &reply, sizeof reply, kRequestReadMs) && reply.magic == kMagic;
  }
}

struct Connection {
  int fd = -1;
  ~Connection() { close(fd); }
};

void Answer(int fd, bool delivered, LRESULT result, DWORD error) {
  Reply reply{kMagic, delivered ? 1u : 0u, result, error, 0};
  WriteAll(fd, &reply, sizeof reply);
}

// Serves one connection of a peer already known to be of this user.
void Serve(int fd) {
  Request request{};
  std::vector<BYTE> bytes;
  const bool readOk = ReadAll(fd, &request, sizeof request, kRequestReadMs) && request.magic == kMagic &&
                      request.copyDataBytes <= kMaxCopyData &&
                      (request.message == WM_COPYDATA || request.copyDataBytes == 0);
  if (readOk) bytes.resize(request.copyDataBytes);
  if (!readOk || (!bytes.empty() && !ReadAll(fd, bytes.data(), bytes.size(), kRequestReadMs))) {
    close(fd);
    return;
  }
  const HWND hwnd = (HWND)(uintptr_t)request.hwnd;
  bool known;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    known = w != nullptr && !(w->style & WS_CHILD) && !PelkoIsRemoteWindow(hwnd);
  }
  if (!known || !PelkoMessageCrossesProcesses(request.message)) {
    Answer(fd, false, 0, known ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    close(fd);
    return;
  }
  if (request.kind == (uint32_t)Kind::Post) {
    const bool ok = request.message != WM_COPYDATA &&
                    PostMessageW(hwnd, request.message, (WPARAM)request.wParam, (LPARAM)request.lParam);
    Answer(fd, ok, 0, ok ? 0 : ERROR_MESSAGE_SYNC_ONLY);
  } else {
    // The answer is written on the window's thread as its handler returns;
    // the copied bytes live as long as the message does.
    auto data = std::make_shared<std::pair<COPYDATASTRUCT, std::vector<BYTE>>>();
    data->second = std::move(bytes);
    data->first = COPYDATASTRUCT{(ULONG_PTR)request.copyDataTag, request.copyDataBytes,
                                 data->second.empty() ? nullptr : data->second.data()};
    const LPARAM lParam = request.message == WM_COPYDATA ? (LPARAM)&data->first : (LPARAM)request.lParam;
    // Closed when both this thread and the pending message let go of it.
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    const bool ok =
        PelkoSendWithReplyHook(hwnd, request.message, (WPARAM)request.wParam, lParam, request.timeout,
                               [connection, data](LRESULT result) { Answer(connection->fd, true, result, 0); });
    if (!ok) Answer(fd, false, 0, GetLastError());
    return;
  }
  close(fd);
}

void Listen(int listener) {
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!PelkoSocketPeerIsSameUser(fd)) {
      close(fd);  // another user's process gets nothing, not even an answer
      continue;
    }
    std::thread(Serve, fd).detach();
  }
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

bool PelkoStartMessageListener() {
  static std::once_flag once;
  static bool listening = false;
  std::call_once(once, [] {
    if (PelkoRuntimeFolder().empty()) return;
    const std::string path = PelkoProcessSocketPath(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(path.c_str());  // a previous process with this id is gone
    if (bind(fd, (sockaddr*)&address, sizeof address) != 0 || listen(fd, 16) != 0) {
      close(fd);
      return;
    }
    std::thread(Listen, fd).detach();
    listening = true;
  });
  return listening;
}

bool PelkoRemotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  const int fd = SendRequest(hwnd, Kind::Post, message, wParam, lParam, 0);
  if (fd < 0) return false;
  Reply reply{};
  const bool ok = ReadAll(fd, &reply, sizeof reply, kRequestReadMs) && reply.magic == kMagic && reply.delivered;
  close(fd);
  if (!ok) SetLastError(reply.error ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
  return ok;
}

bool PelkoRemoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT& result) {
  const int fd = SendRequest(hwnd, Kind::Send, message, wParam, lParam, timeoutMs);
  if (fd < 0) return false;
  Reply reply{};
  const bool answered = ReadReply(fd, timeoutMs, reply);
  close(fd);
  if (!answered) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  if (!reply.delivered) {
    SetLastError(reply.error ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  result = (LRESULT)reply.result;
  return true;
}
