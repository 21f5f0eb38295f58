#include "user/message_listener.h"

#include <pthread.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <thread>

#include "base/errors.h"
#include "kernel/clock.h"
#include "user/message_wire.h"
#include "user/peercheck.h"
#include "user/remote_messages.h"
#include "user/user_state.h"
#include "user/usererrors.h"

namespace {

// From its connection on, a peer has this long to deliver its whole request,
// and an answer this long to leave (real time).
constexpr uint64_t kRequestMs = 5000;
constexpr uint64_t kReplyMs = 5000;
// Connections served at once: a newcomer beyond takes the place of the one
// that has waited longest for its request, or is refused.
constexpr size_t kMaxConnections = 64;
// WM_COPYDATA bytes held across all requests still arriving; a request that
// would pass it waits for room (or its deadline).
constexpr size_t kMaxBytesInFlight = 32u << 20;
constexpr size_t kFirstCopyDataBuffer = 64u << 10;
constexpr size_t kReadsPerRound = 4;
constexpr size_t kAcceptsPerRound = 64;
// The pause before accepting again when out of descriptors or memory.
constexpr int kAcceptBackOffMs = 100;
// How often an answer's deadline on the layer's clock is looked at.
constexpr int kAnswerCheckMs = 50;

uint64_t RealNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000;
}

// A WM_COPYDATA's bytes and the structure pointing at them, alive as long as
// the message is.
struct CopyData {
  COPYDATASTRUCT header{};
  std::vector<BYTE> bytes;
};

}  // namespace

// Filled on the window's thread as its handler returns. The reply is written
// there and then, so that a process ending right after its handler still
// answers; the loop writes what is left and owns the socket, which it takes
// back (fd -1) before closing it.
struct PelkoMessageListener::Answer {
  std::mutex lock;
  int fd = -1;
  bool ready = false;
  int64_t result = 0;
  size_t bytesWritten = 0;

  void Give(LRESULT value) {
    std::lock_guard<std::mutex> g(lock);
    ready = true;
    result = value;
    if (fd < 0) return;
    const PelkoMessageReply reply{kPelkoMessageMagic, 1, result, 0, 0};
    const ssize_t n = send(fd, &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
    bytesWritten = n > 0 ? (size_t)n : 0;
  }
  // Whether the answer came; once it has, or when the loop gives up on it,
  // the window's thread writes no more.
  bool Collect(bool givingUp, int64_t& value, size_t& written) {
    std::lock_guard<std::mutex> g(lock);
    if (ready || givingUp) fd = -1;
    value = result;
    written = bytesWritten;
    return ready;
  }
};

struct PelkoMessageListener::Connection {
  enum class State { ReadingRequest, WaitingForWindow, WritingReply, Closed };

  int fd = -1;
  State state = State::ReadingRequest;
  uint64_t deadline = 0;  // real time, for the request and then for the reply
  PelkoMessageRequest request{};
  size_t requestBytes = 0;
  std::vector<BYTE> copyData;
  size_t copyDataHeld = 0;  // counted in m_bytesInFlight
  std::shared_ptr<PelkoSentMessage> sent;
  std::shared_ptr<Answer> answer;
  uint64_t answerDeadline = 0;  // layer's clock
  PelkoMessageReply reply{};
  size_t replyBytes = 0;

  ~Connection() {
    if (fd >= 0) close(fd);
  }
  bool HasRequestHeader() const { return requestBytes == sizeof request; }
};

bool PelkoMessageListener::Start(int listenFd) {
  const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) return false;
  try {
    std::unique_ptr<PelkoMessageListener> listener(new PelkoMessageListener(listenFd, wakeFd));
    // The thread owns the listener for the rest of the process.
    std::thread([owned = std::move(listener)] { owned->Run(); }).detach();
    return true;
  } catch (const std::exception&) {
    return false;  // the listener, if made, closed the wake-up with it
  }
}

PelkoMessageListener::PelkoMessageListener(int listenFd, int wakeFd) : m_listenFd(listenFd), m_wakeFd(wakeFd) {
  try {
    m_connections.reserve(kMaxConnections + kAcceptsPerRound);
  } catch (...) {
    close(wakeFd);
    throw;
  }
}

PelkoMessageListener::~PelkoMessageListener() { close(m_wakeFd); }

void PelkoMessageListener::Run() {
  pthread_setname_np(pthread_self(), "listener");
  for (;;) {
    try {
      Round();
    } catch (const std::exception&) {
      poll(nullptr, 0, kAcceptBackOffMs);  // out of memory: wait and go on serving
    }
  }
}

void PelkoMessageListener::Round() {
  uint64_t now = RealNowMs();
  for (auto& c : m_connections)
    if (c->state != Connection::State::WaitingForWindow && now >= c->deadline) Close(*c);
  std::erase_if(m_connections, [](const auto& c) { return c->state == Connection::State::Closed; });

  std::vector<pollfd> fds;
  fds.reserve(m_connections.size() + 2);
  fds.push_back({m_wakeFd, POLLIN, 0});
  fds.push_back({now >= m_acceptPausedUntil ? m_listenFd : -1, POLLIN, 0});
  for (auto& c : m_connections) fds.push_back({c->fd, EventsFor(*c), 0});
  if (poll(fds.data(), fds.size(), PollTimeout(now)) < 0) return;

  if (fds[0].revents & POLLIN) {
    uint64_t count;
    while (read(m_wakeFd, &count, sizeof count) > 0) {
    }
  }
  const size_t polled = fds.size() - 2;
  for (size_t i = 0; i < polled; ++i) {
    Connection& c = *m_connections[i];
    try {
      Serve(c, fds[i + 2].revents);
    } catch (const std::exception&) {
      Close(c);  // no memory for this request
    }
  }
  CollectAnswers();
  now = RealNowMs();
  if (fds[1].revents & POLLIN) AcceptWaiting(now);
  std::erase_if(m_connections, [](const auto& c) { return c->state == Connection::State::Closed; });
}

void PelkoMessageListener::AcceptWaiting(uint64_t now) {
  for (size_t n = 0; n < kAcceptsPerRound; ++n) {
    const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // Out of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM): make
      // room from the idle, else wait a little; never stop listening.
      if (EvictOldestReading()) continue;
      m_acceptPausedUntil = now + kAcceptBackOffMs;
      return;
    }
    if (!PelkoSocketPeerIsSameUser(fd)) {
      close(fd);  // another user's process gets nothing, not even an answer
      continue;
    }
    if (LiveConnections() >= kMaxConnections && !EvictOldestReading()) {
      close(fd);  // every place holds a request already being answered
      continue;
    }
    try {
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->deadline = now + kRequestMs;
      m_connections.push_back(std::move(c));
    } catch (const std::exception&) {
      close(fd);
      throw;
    }
  }
}

bool PelkoMessageListener::EvictOldestReading() {
  Connection* oldest = nullptr;
  for (auto& c : m_connections)
    if (c->state == Connection::State::ReadingRequest && (oldest == nullptr || c->deadline < oldest->deadline))
      oldest = c.get();
  if (oldest == nullptr) return false;
  Close(*oldest);
  return true;
}

short PelkoMessageListener::EventsFor(const Connection& c) const {
  switch (c.state) {
    case Connection::State::ReadingRequest: {
      const bool wantsBytes =
          !c.HasRequestHeader() || c.copyData.size() < c.copyData.capacity() || CopyDataGrowthFits(c);
      return (short)(POLLRDHUP | (wantsBytes ? POLLIN : 0));
    }
    case Connection::State::WaitingForWindow:
      return POLLRDHUP;  // the sender gave up
    case Connection::State::WritingReply:
      return POLLOUT;
    case Connection::State::Closed:
      break;
  }
  return 0;
}

int PelkoMessageListener::PollTimeout(uint64_t now) const {
  uint64_t wait = UINT64_MAX;
  if (now < m_acceptPausedUntil) wait = m_acceptPausedUntil - now;
  for (auto& c : m_connections) {
    if (c->state != Connection::State::WaitingForWindow)
      wait = std::min(wait, c->deadline > now ? c->deadline - now : 0);
    else if (c->answerDeadline != UINT64_MAX)
      wait = std::min<uint64_t>(wait, kAnswerCheckMs);
  }
  return wait == UINT64_MAX ? -1 : (int)std::min<uint64_t>(wait + 1, 60000);
}

size_t PelkoMessageListener::LiveConnections() const {
  return (size_t)std::count_if(m_connections.begin(), m_connections.end(),
                               [](const auto& c) { return c->state != Connection::State::Closed; });
}

void PelkoMessageListener::Serve(Connection& c, short revents) {
  if (c.state == Connection::State::Closed || revents == 0) return;
  if (revents & (POLLERR | POLLHUP | POLLNVAL)) return Close(c);
  switch (c.state) {
    case Connection::State::ReadingRequest:
      if (revents & POLLIN) return ReadRequest(c);
      if (revents & POLLRDHUP) Close(c);  // stopped writing while its request waits for room
      break;
    case Connection::State::WaitingForWindow:
      if (revents & POLLRDHUP) Close(c);
      break;
    case Connection::State::WritingReply:
      if (revents & POLLOUT) WriteReply(c);
      break;
    case Connection::State::Closed:
      break;
  }
}

void PelkoMessageListener::ReadRequest(Connection& c) {
  for (size_t round = 0; round < kReadsPerRound; ++round) {
    const bool readingCopyData = c.HasRequestHeader();
    void* into;
    size_t wanted;
    if (!readingCopyData) {
      into = (char*)&c.request + c.requestBytes;
      wanted = sizeof c.request - c.requestBytes;
    } else {
      if (c.copyData.size() == c.copyData.capacity() && !GrowCopyData(c)) return;  // waits for room
      const size_t had = c.copyData.size();
      wanted = std::min(c.copyData.capacity(), (size_t)c.request.copyDataBytes) - had;
      c.copyData.resize(had + wanted);
      into = c.copyData.data() + had;
    }
    const ssize_t n = recv(c.fd, into, wanted, 0);
    if (readingCopyData) c.copyData.resize(c.copyData.size() - wanted + (size_t)std::max<ssize_t>(n, 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) return Close(c);  // gone before its request was whole

    if (!readingCopyData) {
      c.requestBytes += (size_t)n;
      if (!c.HasRequestHeader()) continue;
      const PelkoMessageRequest& r = c.request;
      const bool sound = r.magic == kPelkoMessageMagic &&
                         (r.kind == (uint32_t)PelkoMessageKind::Post || r.kind == (uint32_t)PelkoMessageKind::Send) &&
                         r.copyDataBytes <= kPelkoMaxCopyData && (r.message == WM_COPYDATA || r.copyDataBytes == 0);
      if (!sound) return Close(c);
    }
    if (c.copyData.size() == c.request.copyDataBytes) return Dispatch(c);
  }
}

// The next size of a request's WM_COPYDATA buffer: doubled as bytes arrive,
// never past what the request announced.
size_t PelkoMessageListener::NextCopyDataCapacity(const Connection& c) {
  return std::min((size_t)c.request.copyDataBytes, std::max(kFirstCopyDataBuffer, c.copyData.capacity() * 2));
}

bool PelkoMessageListener::CopyDataGrowthFits(const Connection& c) const {
  return m_bytesInFlight + (NextCopyDataCapacity(c) - c.copyDataHeld) <= kMaxBytesInFlight;
}

// Grows a request's buffer within the bytes all requests may hold; false
// when there is no room now.
bool PelkoMessageListener::GrowCopyData(Connection& c) {
  if (!CopyDataGrowthFits(c)) return false;
  const size_t capacity = NextCopyDataCapacity(c);
  c.copyData.reserve(capacity);
  m_bytesInFlight += capacity - c.copyDataHeld;
  c.copyDataHeld = capacity;
  return true;
}

void PelkoMessageListener::Dispatch(Connection& c) {
  const PelkoMessageRequest& r = c.request;
  const HWND hwnd = (HWND)(uintptr_t)r.hwnd;
  bool known;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    known = w != nullptr && !(w->style & WS_CHILD) && !PelkoIsRemoteWindow(hwnd);
  }
  if (!known || !PelkoWindowTakesRemoteMessage(hwnd, r.message))
    return Reply(c, false, 0, known ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
  if (r.kind == (uint32_t)PelkoMessageKind::Post) {
    const bool ok = r.message != WM_COPYDATA && PostMessageW(hwnd, r.message, (WPARAM)r.wParam, (LPARAM)r.lParam);
    return Reply(c, ok, 0, ok ? 0 : ERROR_MESSAGE_SYNC_ONLY);
  }
  // Delivered on the window's own thread; the copied bytes live as long as
  // the message does, and the answer wakes this loop.
  auto data = std::make_shared<CopyData>();
  data->bytes = std::move(c.copyData);
  data->header = COPYDATASTRUCT{(ULONG_PTR)r.copyDataTag, r.copyDataBytes, data->bytes.empty() ? nullptr : data->bytes.data()};
  m_bytesInFlight -= c.copyDataHeld;
  c.copyDataHeld = 0;
  auto answer = std::make_shared<Answer>();
  answer->fd = c.fd;
  const LPARAM lParam = r.message == WM_COPYDATA ? (LPARAM)&data->header : (LPARAM)r.lParam;
  const int wakeFd = m_wakeFd;
  c.sent = PelkoQueueSentMessage(hwnd, r.message, (WPARAM)r.wParam, lParam, [answer, data, wakeFd](LRESULT result) {
    answer->Give(result);
    const uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
  }, (r.flags & kPelkoGrantsForeground) != 0);
  if (c.sent == nullptr) return Reply(c, false, 0, GetLastError());
  c.answer = std::move(answer);
  c.answerDeadline = r.timeout == INFINITE ? UINT64_MAX : PelkoNow() + r.timeout;
  c.state = Connection::State::WaitingForWindow;
}

void PelkoMessageListener::CollectAnswers() {
  for (auto& c : m_connections) {
    if (c->state != Connection::State::WaitingForWindow) continue;
    const bool late = PelkoNow() >= c->answerDeadline;
    if (late) PelkoWithdrawSentMessage(c->sent);
    int64_t result = 0;
    size_t written = 0;
    const bool ready = c->answer->Collect(late, result, written);
    if (!ready && !late) continue;
    c->sent.reset();
    c->answer.reset();
    if (ready)
      Reply(*c, true, result, 0, written);
    else
      Reply(*c, false, 0, ERROR_TIMEOUT);
  }
}

void PelkoMessageListener::Reply(Connection& c, bool delivered, int64_t result, uint32_t error,
                                 size_t alreadyWritten) {
  c.reply = PelkoMessageReply{kPelkoMessageMagic, delivered ? 1u : 0u, result, error, 0};
  c.replyBytes = alreadyWritten;
  c.deadline = RealNowMs() + kReplyMs;
  c.state = Connection::State::WritingReply;
  WriteReply(c);
}

void PelkoMessageListener::WriteReply(Connection& c) {
  while (c.replyBytes < sizeof c.reply) {
    const ssize_t n =
        send(c.fd, (const char*)&c.reply + c.replyBytes, sizeof c.reply - c.replyBytes, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) break;
    c.replyBytes += (size_t)n;
  }
  Close(c);  // answered, or the sender is gone
}

void PelkoMessageListener::Close(Connection& c) {
  if (c.state == Connection::State::Closed) return;
  if (c.sent != nullptr) PelkoWithdrawSentMessage(c.sent);
  c.sent.reset();
  if (c.answer != nullptr) {
    int64_t ignored;
    size_t written;
    c.answer->Collect(true, ignored, written);
  }
  c.answer.reset();
  m_bytesInFlight -= c.copyDataHeld;
  c.copyDataHeld = 0;
  c.copyData = {};
  close(c.fd);
  c.fd = -1;
  c.state = Connection::State::Closed;
}
