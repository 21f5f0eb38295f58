// Two real processes: single instance, FindWindow, ping and WM_COPYDATA.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/unicode.h"
#include "first_instance.h"
#include "test_window.h"

namespace {

// The same value is defined in first_instance_main.cpp, whose window procedure answers it with 1;
// the two must stay equal or the pings below go unrecognised.
constexpr UINT WM_PING_INSTANCE = WM_USER + 5000;

// Blocks until the child ends and reaps it. A failed wait and death by a signal both give -1, so
// neither can pass for a normal exit code.
int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TempPath(const char* name) {
  return std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/" + name;
}

TEST(CrossProcess, SecondInstancePingsTheFirstAndHandsItAFileName) {
  const std::string output = TempPath("iepg-received.txt");
  std::remove(output.c_str());
  FirstInstance first({}, {}, "", output);
  ASSERT_GT(first.Pid(), 0);
  HWND main = first.WaitForWindow();
  ASSERT_NE(main, nullptr);

  // The first instance holds this name by now, since it takes the mutex before it makes its
  // window. Creation still yields a handle, and only the last error tells that the object existed.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Pelko_DARVOLT");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(ReleaseMutex(mutex));  // opened, not owned
  CloseHandle(mutex);

  WCHAR text[32];
  // Both lengths leave out the terminating null: 10 for "Pelko_1Seg", 5 for "Pelko".
  EXPECT_EQ(GetClassNameW(main, text, 32), 10);
  EXPECT_EQ(GetWindowTextW(main, text, 32), 5);
  EXPECT_EQ(std::u16string(text), u"Pelko");
  EXPECT_TRUE(IsWindow(main));

  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(main, WM_PING_INSTANCE, 0, 0, SMTO_BLOCK, 5000, &answer));
  EXPECT_EQ(answer, 1u);

  // A message whose parameters are pointers does not cross.
  EXPECT_FALSE(SendMessageTimeoutW(main, WM_SETTEXT, 0, (LPARAM)u"x", SMTO_BLOCK, 5000, &answer));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);

  const std::u16string file = u"C:\\Users\\テスト\\番組.tvpid";
  // The receiver accepts only 0x400 with an even, non-zero byte count, and drops the terminator
  // itself. The 21 UTF-16 units here give 21 * 2 + 2 = 44 bytes, and it computes 44 / 2 - 1 = 21
  // units back.
  COPYDATASTRUCT data{0x400, (DWORD)(file.size() * 2 + 2), (PVOID)file.c_str()};
  ASSERT_TRUE(SendMessageTimeoutW(main, WM_COPYDATA, 0, (LPARAM)&data, SMTO_BLOCK, 5000, &answer));
  EXPECT_EQ(answer, (DWORD_PTR)TRUE);

  // The receiver closes its output file before it quits, so waiting for the exit first means the
  // file is complete when read.
  EXPECT_EQ(first.ExitCodeWithin(10000), 0);
  std::ifstream in(output, std::ios::binary);
  std::stringstream received;
  received << in.rdbuf();
  EXPECT_EQ(received.str(), PelkoUtf16ToUtf8(file));

  // Gone with its process: no window, and the mutex name is free again.
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(FindWindowW(u"Pelko_1Seg", nullptr), nullptr);
  mutex = CreateMutexW(nullptr, TRUE, u"Pelko_DARVOLT");
  EXPECT_NE(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(CrossProcess, PingToAHungInstanceTimesOut) {
  // With "hang" the instance publishes its window but then sleeps forever, so the window is found
  // while the ping can only run out its 300 ms.
  FirstInstance first({"hang"});
  HWND main = first.WaitForWindow();
  ASSERT_NE(main, nullptr);
  DWORD_PTR answer = 7;
  EXPECT_FALSE(SendMessageTimeoutW(main, WM_PING_INSTANCE, 0, 0, SMTO_BLOCK, 300, &answer));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
  first.Kill();
  EXPECT_FALSE(IsWindow(main));  // a dead process's windows are not found
}

TEST(CrossProcess, AnotherProcessCannotTakeAHeldSingleInstanceMutex) {
  HANDLE mine = CreateMutexW(nullptr, TRUE, u"Pelko_DARVOLT");
  ASSERT_NE(mine, nullptr);
  FirstInstance other;
  ASSERT_GT(other.Pid(), 0);
  // The child tests the mutex before it registers a class or makes a window, so it ends at once
  // with 3.
  EXPECT_EQ(other.ExitCodeWithin(10000), 3);  // it saw ERROR_ALREADY_EXISTS and gave up
  // Left held, the name would make every later first instance end with 3 as well.
  ReleaseMutex(mine);
  CloseHandle(mine);
}

TEST(PeerCheck, SameUserIsAccepted) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(PelkoSocketPeerIsSameUser(pair[0]));
  close(pair[0]);
  close(pair[1]);
  EXPECT_FALSE(PelkoSocketPeerIsSameUser(-1));
}

TEST(PeerCheck, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  char folder[] = "/tmp/pelko-peer-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // mkdtemp makes the folder for its owner alone; the child needs to pass through it, and needs
  // write access to the socket file, to connect as another user.
  chmod(folder, 0777);
  const std::string path = std::string(folder) + "/s";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(listener, (sockaddr*)&address, sizeof address), 0);
  chmod(path.c_str(), 0777);
  // Listening starts before the fork, so the child's connect cannot come too early.
  ASSERT_EQ(listen(listener, 1), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, (sockaddr*)&address, sizeof address) != 0) _exit(3);
    char byte;
    (void)!read(fd, &byte, 1);  // until the other end closes
    // _exit skips the exit handlers and buffered output the child inherited from the test process.
    _exit(0);
  }
  const int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_FALSE(PelkoSocketPeerIsSameUser(peer));
  // The child sits in read until this end closes, so closing after the wait below would block both
  // processes. Exit codes 2 and 3 tell a failed user change from a failed connect.
  close(peer);
  EXPECT_EQ(ExitCodeOf(child), 0);
  close(listener);
  unlink(path.c_str());
  rmdir(folder);
}

}  // namespace
