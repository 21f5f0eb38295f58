// A receiving process pushed to its limits by peers of its own user: idle
// connections past its descriptors, a stalled receiver, no room for another
// thread, slow announcements of huge WM_COPYDATA. It must keep answering.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "first_instance.h"
#include "test_window.h"
#include "user/message_wire.h"
#include "user/remote_messages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT WM_PING_INSTANCE = WM_USER + 5000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Lets this process hold more descriptors than the receiver may.
bool AllowDescriptors(rlim_t count) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur >= count) return true;
  if (limit.rlim_max < count) return false;
  limit.rlim_cur = count;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// A raw connection to a process's message socket, retried while its backlog
// is full; -1 when none is made within `ms`.
int ConnectRaw(pid_t pid, int ms = 10000) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = PelkoProcessSocketPath(pid);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (fd >= 0) {
    if (connect(fd, (sockaddr*)&address, sizeof address) == 0) return fd;
    if (errno != EAGAIN || Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (fd >= 0) close(fd);
  return -1;
}

bool Ping(HWND main, UINT timeout = 5000) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(main, WM_PING_INSTANCE, 0, 0, SMTO_BLOCK, timeout, &answer) && answer == 1;
}

bool Alive(FirstInstance& instance) { return instance.ExitCodeWithin(0) == -1 && instance.Pid() > 0; }

TEST(MessageLimits, IdleConnectionsPastTheDescriptorLimitLeaveTheReceiverAnswering) {
  constexpr int kIdleConnections = 1100;
  if (!AllowDescriptors(kIdleConnections + 200)) GTEST_SKIP() << "this process may not hold enough descriptors";
  struct Row {
    int line;
    int receiverDescriptors;  // 48: fewer than the connections it would serve, so accepting runs out
  };
  for (const Row& row : {Row{__LINE__, 1024}, Row{__LINE__, 48}}) {
    SCOPED_TRACE(row.line);
    FirstInstance first({"descriptors=" + std::to_string(row.receiverDescriptors)});
    HWND main = first.WaitForWindow();
    ASSERT_NE(main, nullptr);
    std::vector<Descriptor> idle;
    for (int i = 0; i < kIdleConnections; ++i) {
      const int fd = ConnectRaw(first.Pid());
      ASSERT_GE(fd, 0) << "connection " << i;
      idle.emplace_back(fd);
    }
    EXPECT_TRUE(Ping(main));
    EXPECT_TRUE(Alive(first));
  }
}

TEST(MessageLimits, SendsToAStalledReceiverReturnWithinTheirTimeOut) {
  FirstInstance first;
  HWND main = first.WaitForWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(kill(first.Pid(), SIGSTOP), 0);  // nothing it listens on is taken in any more

  const std::vector<BYTE> big(4u << 20, 0x5A);
  COPYDATASTRUCT data{0x401, (DWORD)big.size(), (PVOID)big.data()};
  std::vector<Descriptor> backlog;
  struct Row {
    int line;
    bool fillBacklog;  // connecting then waits; else writing the 4 MiB waits
  };
  for (const Row& row : {Row{__LINE__, false}, Row{__LINE__, true}}) {
    SCOPED_TRACE(row.line);
    while (row.fillBacklog && backlog.size() < 4096) {
      const int fd = ConnectRaw(first.Pid(), 0);
      if (fd < 0) break;
      backlog.emplace_back(fd);
    }
    const auto start = Clock::now();
    auto send = std::async(std::launch::async, [&] {
      DWORD_PTR answer = 0;
      const bool ok = SendMessageTimeoutW(main, WM_COPYDATA, 0, (LPARAM)&data, SMTO_BLOCK, 300, &answer);
      return std::make_pair(ok, GetLastError());
    });
    if (send.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the send did not return";
      first.Kill();  // lets the blocked send end
    }
    const auto [ok, error] = send.get();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, (DWORD)ERROR_TIMEOUT);
    EXPECT_LT(took, 3000);  // 300 ms asked, with room for a loaded machine
  }
  kill(first.Pid(), SIGCONT);
}

TEST(MessageLimits, AReceiverThatCannotMakeThreadsStaysAlive) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than a limit leaves";
  FirstInstance first({"memory-margin=4"});
  HWND main = first.WaitForWindow(u"Pelko (no room for threads)");
  ASSERT_NE(main, nullptr) << "exit code " << first.ExitCodeWithin(0) << " (7: its address space could not be limited)";
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(Ping(main)) << i;
  // Too large to be held within the limit: refused, not fatal.
  const std::vector<BYTE> big(8u << 20, 0x5A);
  COPYDATASTRUCT data{0x401, (DWORD)big.size(), (PVOID)big.data()};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(main, WM_COPYDATA, 0, (LPARAM)&data, SMTO_BLOCK, 5000, &answer);
  EXPECT_TRUE(Ping(main));
  EXPECT_TRUE(Alive(first));
}

TEST(MessageLimits, SlowHugeAnnouncementsLeaveTheReceiverBoundedAndEndInTime) {
  constexpr int kPeers = 64;
  FirstInstance first;
  HWND main = first.WaitForWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(Ping(main));
  const long before = first.ResidentKiB();

  // Each announces the largest WM_COPYDATA, then pushes bytes as fast as
  // they are taken for a while.
  std::vector<Descriptor> peers;
  PelkoMessageRequest request{kPelkoMessageMagic, (uint32_t)PelkoMessageKind::Send, (uint64_t)(uintptr_t)main,
                              WM_COPYDATA, 5000, 0, 0, 0x401, kPelkoMaxCopyData, 0};
  for (int i = 0; i < kPeers; ++i) {
    const int fd = ConnectRaw(first.Pid());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, &request, sizeof request, MSG_NOSIGNAL), (ssize_t)sizeof request);
    peers.emplace_back(fd);
  }
  const std::vector<char> chunk(1 << 20, 0x5A);
  const auto pushUntil = Clock::now() + std::chrono::milliseconds(1500);
  while (Clock::now() < pushUntil) {
    for (auto& p : peers) (void)send(p.fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const long during = first.ResidentKiB();
  if (!kSanitized) {  // a sanitizer's shadow memory grows with what the receiver touches
    EXPECT_LT(during - before, 64 * 1024) << "KiB held for " << kPeers << " announcements";
  }
  EXPECT_TRUE(Ping(main, kSanitized ? 30000 : 5000));  // a sanitized receiver drains the pushed bytes slowly

  // Then one byte now and then: each request still ends by its deadline.
  const auto start = Clock::now();
  size_t open = peers.size();
  while (open > 0 && Clock::now() - start < std::chrono::seconds(20)) {
    open = 0;
    for (auto& p : peers) {
      if (p.fd < 0) continue;
      if (send(p.fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) {
        close(std::exchange(p.fd, -1));
        continue;
      }
      ++open;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_EQ(open, 0u) << "connections still open 20 s after their announcement";
  EXPECT_TRUE(Ping(main));
  EXPECT_TRUE(Alive(first));
}

}  // namespace
