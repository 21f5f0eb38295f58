// Starting programs, process handles, the command line and the environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "kernel/commandline.h"
#include "paths/pathmap.h"
#include "scratch_folder.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

class Processes : public ::testing::Test {
 protected:
  std::string Read(const std::string& name) const { return scratch_.Read(name); }
  // Changes only the encoding. The result is still a native path, unlike what PelkoFromNativePath
  // gives.
  std::u16string Native16(const std::string& name) const { return PelkoUtf8ToUtf16(scratch_.Native(name)); }
  // Must stay declared above folder_: members are initialised in declaration order, and folder_
  // calls scratch_ in its initialiser.
  ScratchFolder scratch_{"pelko-proc"};
  const std::string folder_ = scratch_.Native();
};

// When it counts /proc/self/fd, the iterator's own descriptor is in the result. Each count
// includes it, so comparing two counts stays fair.
size_t Entries(const char* folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Open descriptors once at most target, or after two seconds: the watch
// thread closes its copies of pidfds on its own time.
size_t SettledDescriptors(size_t target) {
  for (int i = 0; i < 200 && Entries("/proc/self/fd") > target; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Counted again after the loop, so on a timeout the caller gets the number that is too high and
  // its own expectation fails.
  return Entries("/proc/self/fd");
}

// A process not started through the layer: forked, it waits to be killed.
pid_t ForkSleeper() {
  // The child must never leave the loop, or it would run the remaining tests a second time. The
  // caller has to kill the sleeper and reap it with waitpid.
  const pid_t pid = fork();
  if (pid == 0) {
    for (;;) pause();
  }
  return pid;
}

// Waits before asking for the code, because a running process reports STILL_ACTIVE. The handle
// stays open and is the caller's to close.
DWORD RunToEnd(HANDLE process) {
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  return code;
}

}  // namespace

TEST(CommandLine, SplitsWithWindowsQuotingRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> arguments;
  };
  const Case cases[] = {
      {u"/s \"C:\\Program Files\\Pelko\\Darv1SegSF.ax\"", {u"/s", u"C:\\Program Files\\Pelko\\Darv1SegSF.ax"}},
      {u"  a\tb  ", {u"a", u"b"}},
      {u"a\\\\b \\\"c\\\" \"d e\"", {u"a\\\\b", u"\"c\"", u"d e"}},
      {u"\"a\\\\\" b", {u"a\\", u"b"}},
      {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
      {u"\"\"", {u""}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PelkoSplitCommandLine(c.line), c.arguments) << PelkoUtf16ToUtf8(c.line);
    std::u16string joined;
    // The round trip also covers the empty argument: it must be quoted to something visible, or it
    // would vanish from the joined line.
    for (const auto& a : c.arguments) joined += (joined.empty() ? u"" : u" ") + PelkoQuoteArgument(a);
    EXPECT_EQ(PelkoSplitCommandLine(joined), c.arguments) << PelkoUtf16ToUtf8(joined);
  }
}

TEST_F(Processes, CommandLineHasTheWindowsForm) {
  std::u16string line = u"KernelTestChild.exe cmdline " + PelkoQuoteArgument(Native16("line.txt")) + u" /INSTANT";
  STARTUPINFOW si{};
  PROCESS_INFORMATION pi{};
  // With no program name given, the first word of the command line names it. The line is passed
  // through data() because CreateProcessW takes a writable buffer.
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      << GetLastError();
  EXPECT_EQ(RunToEnd(pi.hProcess), 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::string written = Read("line.txt");
  const std::string program = PelkoUtf16ToUtf8(PelkoFromNativePath(PelkoProgramFolder() + "/KernelTestChild"));
  // The caller wrote a bare name, but the child sees its full quoted Windows path in front. The
  // rest of the line arrives unchanged.
  EXPECT_EQ(written, "\"" + program + "\" cmdline " + folder_ + "/line.txt /INSTANT");
}

TEST_F(Processes, ExitCodesWaitsAndTermination) {
  std::u16string line = u"KernelTestChild exit 7";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(u"KernelTestChild.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             nullptr, &pi));
  EXPECT_EQ(RunToEnd(pi.hProcess), 7u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  line = u"KernelTestChild sleep";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // STILL_ACTIVE is the number 259, which a program could also exit with, so the wait with no
  // timeout below is the clear test for a running process.
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), (DWORD)WAIT_TIMEOUT);
  // Another handle opened by id without the right to end it cannot end it.
  HANDLE weak = OpenProcess(SYNCHRONIZE, FALSE, pi.dwProcessId);
  ASSERT_NE(weak, nullptr);
  EXPECT_FALSE(TerminateProcess(weak, 3));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  HANDLE strong = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pi.dwProcessId);
  EXPECT_TRUE(TerminateProcess(strong, 3));
  // The right to wait is enough to see the end, even though another handle caused it.
  EXPECT_EQ(WaitForSingleObject(weak, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(RunToEnd(pi.hProcess), 3u);
  for (HANDLE h : {weak, strong, pi.hProcess, pi.hThread}) CloseHandle(h);

  EXPECT_FALSE(CreateProcessW(u"NoSuchProgram.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                              &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // Linux never gives out pids this high, so no running process can match.
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0x7FFFFFF0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(Processes, OpeningAProcessByIdKeepsOneWatchThatEndsWithItsLastHandle) {
  const pid_t other = ForkSleeper();
  ASSERT_GT(other, 0);
  // The first opening may start the one thread that watches every process.
  const size_t before = Entries("/proc/self/fd");
  CloseHandle(OpenProcess(SYNCHRONIZE, FALSE, other));
  // Threads at most as many as now: a thread an earlier test started may
  // still be ending on a loaded machine, but an opening must add none.
  const size_t threads = Entries("/proc/self/task"), fds = SettledDescriptors(before + 1);

  // Opens and closes in turn: a thread or descriptor left behind by each opening would add up to
  // 500 here.
  for (int i = 0; i < 500; ++i) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, other);
    ASSERT_NE(h, nullptr);
    CloseHandle(h);
  }
  EXPECT_LE(Entries("/proc/self/task"), threads);
  EXPECT_EQ(SettledDescriptors(fds), fds);
  std::vector<HANDLE> open;
  // Now all 500 handles are open together, so the small limit below holds only if they share one
  // descriptor for the process.
  for (int i = 0; i < 500; ++i) open.push_back(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, other));
  EXPECT_LE(Entries("/proc/self/task"), threads);
  EXPECT_LE(SettledDescriptors(fds + 2), fds + 2);  // one pidfd and the watch's copy of it

  // Every handle sees the end.
  EXPECT_TRUE(TerminateProcess(open[250], 9));
  for (HANDLE h : open) EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  // Asked through a different handle from the one that ended the process, since the code belongs
  // to the process.
  EXPECT_TRUE(GetExitCodeProcess(open[0], &code));
  EXPECT_EQ(code, 9u);
  for (HANDLE h : open) CloseHandle(h);
  waitpid(other, nullptr, 0);
  EXPECT_EQ(SettledDescriptors(fds), fds);
  EXPECT_LE(Entries("/proc/self/task"), threads);
}

TEST_F(Processes, TerminateNeverHitsALaterProcessGivenTheSamePid) {
  const pid_t first = ForkSleeper();
  // Opened while the first process is alive, so the handle is tied to that process and not to its
  // number.
  HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, first);
  ASSERT_NE(h, nullptr);
  kill(first, SIGKILL);
  // Reaping is what frees the pid. Until then the dead child still holds it and the kernel cannot
  // hand it out again.
  waitpid(first, nullptr, 0);
  // Hand the pid out again: root can set the last pid the kernel gave.
  pid_t second = -1;
  // The kernel tries the number after the last pid: to get 4321 again, 4320 is written. Another
  // process may take it in between, hence the repeated attempts.
  for (int attempt = 0; attempt < 50 && second != first; ++attempt) {
    if (second > 0) {
      kill(second, SIGKILL);
      waitpid(second, nullptr, 0);
    }
    std::ofstream last("/proc/sys/kernel/ns_last_pid");
    // The flush makes the write happen now, before the fork, and shows whether it was allowed.
    // Without that right, retrying is pointless.
    if (!(last << first - 1).flush()) break;
    last.close();
    second = ForkSleeper();
  }
  if (second != first) {
    // The check for a positive pid matters: second is -1 if no fork succeeded, and kill with -1
    // signals every process the caller may reach.
    if (second > 0) kill(second, SIGKILL), waitpid(second, nullptr, 0);
    CloseHandle(h);
    GTEST_SKIP() << "the pid could not be handed out again here";
  }
  EXPECT_FALSE(TerminateProcess(h, 1));
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);  // the first one did end
  // Gives a wrongly sent signal time to act before the check. With WNOHANG, waitpid returns 0
  // while the child is still running.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(waitpid(second, nullptr, WNOHANG), 0) << "the later process was killed";
  kill(second, SIGKILL);
  waitpid(second, nullptr, 0);
  CloseHandle(h);
}

TEST_F(Processes, ShellExecuteStartsProgramsWithSplitParameters) {
  const std::u16string parameters = u"args " + PelkoQuoteArgument(Native16("args.txt")) + u" /s \"C:\\a b\\x.ax\"";
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Without this flag ShellExecuteExW returns no process handle, and there would be nothing to
  // wait on.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = u"open";
  info.lpFile = u"KernelTestChild.exe";
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&info));
  // The field is a number in the form of a handle: values above 32 mean success, lower ones are
  // error codes.
  EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(info.hProcess);
  EXPECT_EQ(Read("args.txt"), "/s\nC:\\a b\\x.ax\n");

  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"Vintrels.exe", nullptr, nullptr, SW_SHOWNORMAL)),
            SE_ERR_FNF);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(Processes, ShellExecuteHandsDocumentsAndWebAddressesToTheOpener) {
  // A stand-in opener that records what it was given.
  const std::string opener = folder_ + "/opener";
  // Each call appends one line beside the script, so the file shows which targets reached the
  // opener and in what order.
  std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened.txt\"\n";
  chmod(opener.c_str(), 0755);
  setenv("PELKO_OPENER", opener.c_str(), 1);
  std::ofstream(folder_ + "/Pelko.chm") << "help";
  const std::u16string help = PelkoFromNativePath(folder_ + "/Pelko.chm");

  struct Case {
    std::u16string file;
    INT_PTR result;
  };
  // The scheme is matched without regard to case. The last entry must be taken as a file name that
  // does not exist, never as a shell command.
  const Case cases[] = {
      {help, 42},
      {u"https://example.invalid/pelko", 42},
      {u"HTTP://example.invalid/", 42},
      {PelkoFromNativePath(folder_ + "/missing.chm"), SE_ERR_FNF},
      {u"ftp://example.invalid/", SE_ERR_FNF},
      {u"rm -rf /", SE_ERR_FNF},
  };
  for (const Case& c : cases) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = c.file.c_str();
    ShellExecuteExW(&info);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), c.result) << PelkoUtf16ToUtf8(c.file);
    // Waiting for each opener before the next call keeps the recorded lines complete and in order.
    if (info.hProcess) {
      WaitForSingleObject(info.hProcess, INFINITE);
      CloseHandle(info.hProcess);
    }
  }
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"print", help.c_str(), nullptr, nullptr, SW_SHOW)),
            SE_ERR_NOASSOC);
  // The environment belongs to the whole test process, so later tests would otherwise still be
  // sent to this script.
  unsetenv("PELKO_OPENER");
  // Only the three accepted targets appear. The document arrives as a native path, the web
  // addresses exactly as given.
  EXPECT_EQ(Read("opened.txt"), folder_ + "/Pelko.chm\nhttps://example.invalid/pelko\nHTTP://example.invalid/\n");
}

TEST(Environment, GetSetAndExpand) {
  EXPECT_TRUE(SetEnvironmentVariableW(u"PELKO_TEST_VAR", u"値1"));
  WCHAR buffer[16];
  EXPECT_EQ(GetEnvironmentVariableW(u"PELKO_TEST_VAR", buffer, 16), 2u);
  EXPECT_EQ(std::u16string(buffer), u"値1");
  EXPECT_EQ(GetEnvironmentVariableW(u"PELKO_TEST_VAR", buffer, 2), 3u);  // size needed
  WCHAR expanded[64];
  // One for a, two for the value, one for b, six for the unknown %NOPE%, one for c and one for the
  // unpaired percent sign make 12, and the terminator makes 13.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"a%PELKO_TEST_VAR%b%NOPE%c%", expanded, 64), 13u);  // with the terminator
  EXPECT_EQ(std::u16string(expanded), u"a値1b%NOPE%c%");
  // A null value removes the variable, which the next lookup then reports as not found.
  EXPECT_TRUE(SetEnvironmentVariableW(u"PELKO_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"PELKO_TEST_VAR", buffer, 16), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}
