// The receiving road on any stored stream, beside ffmpeg in the same run.
//
//   bench_splitter_road --input FILE [--live-seconds N] [benchmark flags]
//   (or PELKO_BENCH_INPUT=FILE)
//
// Each measurement runs in a child process of its own, this program or
// ffmpeg, and is taken from what the kernel counted for it: processor time
// (user + system), peak resident memory, voluntary context switches (the
// wake-ups of threads that slept or waited) and wall time, process start
// included. The splitter side is the whole filter: a file source, the
// splitter, and null sinks on "Video" and "Audio".
//
//   five_passes  the file five times in one process; ffmpeg -stream_loop 4
//   one_pass     one pass, wall time with the process start
//   live         the file served at the broadcast rate (270 packets a second)
//                to the splitter in live mode; ffmpeg -re; both at once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SplitterBenchGraph.h"
#include "kernel/clock.h"
#include "streams.h"

namespace {

constexpr LONGLONG kLiveTotal = 0x7FFFFFFFFFFFFFFFLL;  // what a live source reports as its length
constexpr LONGLONG kBroadcastPacketsPerSecond = 270;
constexpr int kPasses = 5;
constexpr int kOnePassRuns = 3;
constexpr DWORD kPassPatienceMs = 600000;
constexpr LONGLONG kReadAhead = 256 * 1024;

// ------------------------------------------------------------ the filter side

// A stored file read where it lies through a read-ahead buffer, as a file
// source reads, or, when live, served as an endless stream whose bytes arrive
// at the broadcast rate from the moment it opens.
class CFileStream : public CAsyncStream {
 public:
  CFileStream(int fd, LONGLONG size, bool live) : m_fd(fd), m_size(size), m_live(live), m_startMs(PelkoNow()) {}
  HRESULT SetPointer(LONGLONG position) override {
    if (position < 0) return E_INVALIDARG;
    CAutoLock lock(&m_lock);
    m_position = position;
    return S_OK;
  }
  HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL, LPDWORD bytesRead) override {
    CAutoLock lock(&m_lock);
    *bytesRead = 0;
    const LONGLONG limit = m_live ? Arrived() : m_size;
    if (m_live && m_position + static_cast<LONGLONG>(bytesToRead) > limit) return S_FALSE;
    const LONGLONG wanted = std::min<LONGLONG>(bytesToRead, std::max<LONGLONG>(0, limit - m_position));
    if (m_position < m_aheadStart || m_position + wanted > m_aheadStart + m_aheadLength) {
      const LONGLONG fill = std::min<LONGLONG>(std::max<LONGLONG>(wanted, kReadAhead), limit - m_position);
      m_ahead.resize(static_cast<size_t>(std::max<LONGLONG>(fill, 0)));
      const ssize_t got = pread(m_fd, m_ahead.data(), m_ahead.size(), m_position);
      if (got < 0) return E_FAIL;
      m_aheadStart = m_position;
      m_aheadLength = got;
    }
    const LONGLONG got = std::min(wanted, m_aheadStart + m_aheadLength - m_position);
    std::memcpy(buffer, m_ahead.data() + (m_position - m_aheadStart), static_cast<size_t>(got));
    m_position += got;
    *bytesRead = static_cast<DWORD>(got);
    return got == static_cast<LONGLONG>(bytesToRead) ? S_OK : S_FALSE;
  }
  LONGLONG Size(LONGLONG* available) override {
    if (!m_live) {
      if (available != nullptr) *available = m_size;
      return m_size;
    }
    if (available != nullptr) *available = Arrived();
    return kLiveTotal;
  }
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

 private:
  LONGLONG Arrived() const {
    const LONGLONG packets = static_cast<LONGLONG>(PelkoNow() - m_startMs) * kBroadcastPacketsPerSecond / 1000;
    return std::min(m_size, packets * 188);
  }

  CCritSec m_lock;
  int m_fd;
  LONGLONG m_size;
  bool m_live;
  uint64_t m_startMs;
  LONGLONG m_position = 0;
  std::vector<BYTE> m_ahead;
  LONGLONG m_aheadStart = 0;
  LONGLONG m_aheadLength = 0;
};

class CFileSource : public CAsyncReader {
 public:
  CFileSource(int fd, LONGLONG size, bool live, HRESULT* phr)
      : CAsyncReader(u"Bench file source", nullptr, &m_stream, phr, GUID_NULL), m_stream(fd, size, live), m_live(live) {
    m_mt.SetType(&MEDIATYPE_Stream);
    m_mt.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
  }
  // A live source cannot cue data while paused.
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override {
    HRESULT hr = CAsyncReader::GetState(msTimeout, state);
    if (m_live && SUCCEEDED(hr) && *state == State_Paused) return VFW_S_CANT_CUE;
    return hr;
  }

 private:
  CFileStream m_stream;
  bool m_live;
};

// One run of the graph: a stored file to its end, or `liveSeconds` of live
// stream. False when the graph would not build or end.
bool RunGraph(int fd, LONGLONG size, bool live, int liveSeconds) {
  HRESULT hr = S_OK;
  return RunSplitterToNullSinks(new CFileSource(fd, size, live, &hr), live, liveSeconds, kPassPatienceMs);
}

// The child's work: `passes` passes of a stored file, or, with liveSeconds
// above 0, that many seconds of live stream. The exit status says whether it went.
int RunChild(const std::string& path, int passes, int liveSeconds) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return 2;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  bool ok = true;
  if (liveSeconds > 0) {
    ok = RunGraph(fd, info.st_size, true, liveSeconds);
  } else {
    for (int i = 0; i < passes && ok; ++i) ok = RunGraph(fd, info.st_size, false, 0);
  }
  CoUninitialize();
  close(fd);
  return ok ? 0 : 1;
}

// ------------------------------------------------------------ measuring

struct Usage {
  bool ok = false;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMegabytes = 0;
  double wakeUps = 0;  // voluntary context switches
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

pid_t Spawn(const std::vector<std::string>& args, bool quiet) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (quiet) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

Usage Await(pid_t pid, std::chrono::steady_clock::time_point started) {
  Usage usage;
  int status = 0;
  rusage r{};
  if (pid < 0 || wait4(pid, &status, 0, &r) != pid) return usage;
  usage.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  usage.cpuSeconds = Seconds(r.ru_utime) + Seconds(r.ru_stime);
  usage.peakMegabytes = static_cast<double>(r.ru_maxrss) / 1024.0;
  usage.wakeUps = static_cast<double>(r.ru_nvcsw);
  return usage;
}

Usage Measure(const std::vector<std::string>& args) {
  const auto started = std::chrono::steady_clock::now();
  return Await(Spawn(args, true), started);
}

struct Settings {
  std::string self;
  std::string input;
  LONGLONG inputBytes = 0;
  int liveSeconds = 60;
};
Settings g_settings;

std::vector<std::string> SplitterCommand(int passes) {
  return {g_settings.self, "--child-passes", std::to_string(passes), g_settings.input};
}
std::vector<std::string> FfmpegCommand(const std::vector<std::string>& inputOptions) {
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error"};
  args.insert(args.end(), inputOptions.begin(), inputOptions.end());
  args.insert(args.end(), {"-i", g_settings.input, "-map", "0", "-c", "copy", "-f", "null", "-"});
  return args;
}

void Report(benchmark::State& state, const Usage& usage, double passes) {
  state.SetIterationTime(usage.wallSeconds);
  state.counters["cpu_s"] = usage.cpuSeconds;
  state.counters["peak_MB"] = usage.peakMegabytes;
  state.counters["MB_per_s"] =
      usage.wallSeconds > 0 ? passes * static_cast<double>(g_settings.inputBytes) / 1e6 / usage.wallSeconds : 0;
  state.counters["cpu_MB_per_s"] =
      usage.cpuSeconds > 0 ? passes * static_cast<double>(g_settings.inputBytes) / 1e6 / usage.cpuSeconds : 0;
}

// Five passes in one process, beside ffmpeg's five (-stream_loop 4); the
// two run one after the other, ffmpeg first.
void BM_FivePasses(benchmark::State& state) {
  Usage ffmpeg, splitter;
  for (auto _ : state) {
    ffmpeg = Measure(FfmpegCommand({"-stream_loop", std::to_string(kPasses - 1)}));
    splitter = Measure(SplitterCommand(kPasses));
    if (!ffmpeg.ok || !splitter.ok) {
      state.SkipWithError(!ffmpeg.ok ? "ffmpeg did not run" : "the splitter graph did not run to its end");
      return;
    }
    Report(state, splitter, kPasses);
  }
  state.counters["ffmpeg_cpu_s"] = ffmpeg.cpuSeconds;
  state.counters["ffmpeg_peak_MB"] = ffmpeg.peakMegabytes;
  state.counters["cpu_ratio"] = splitter.cpuSeconds / ffmpeg.cpuSeconds;
  state.counters["peak_ratio"] = splitter.peakMegabytes / ffmpeg.peakMegabytes;
}

// One pass each, process start included, alternating; the median of a few
// runs, so that one unlucky moment on a shared machine does not decide.
void BM_OnePass(benchmark::State& state) {
  std::vector<double> ffmpegWall, splitterWall;
  Usage last;
  for (auto _ : state) {
    for (int run = 0; run < kOnePassRuns; ++run) {
      const Usage ffmpeg = Measure(FfmpegCommand({}));
      const Usage splitter = Measure(SplitterCommand(1));
      if (!ffmpeg.ok || !splitter.ok) {
        state.SkipWithError(!ffmpeg.ok ? "ffmpeg did not run" : "the splitter graph did not run to its end");
        return;
      }
      ffmpegWall.push_back(ffmpeg.wallSeconds);
      splitterWall.push_back(splitter.wallSeconds);
      last = splitter;
    }
    std::sort(ffmpegWall.begin(), ffmpegWall.end());
    std::sort(splitterWall.begin(), splitterWall.end());
    last.wallSeconds = splitterWall[kOnePassRuns / 2];
    Report(state, last, 1);
  }
  state.counters["wall_s"] = splitterWall[kOnePassRuns / 2];
  state.counters["ffmpeg_wall_s"] = ffmpegWall[kOnePassRuns / 2];
  state.counters["wall_ratio"] = splitterWall[kOnePassRuns / 2] / ffmpegWall[kOnePassRuns / 2];
}

// The first seconds of the file at the broadcast rate: the splitter in live
// mode and ffmpeg -re over the same seconds, side by side.
void BM_Live(benchmark::State& state) {
  Usage ffmpeg, splitter;
  const double seconds = g_settings.liveSeconds;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t ours = Spawn({g_settings.self, "--child-live", std::to_string(g_settings.liveSeconds), g_settings.input},
                             true);
    const pid_t theirs = Spawn(FfmpegCommand({"-re", "-t", std::to_string(g_settings.liveSeconds)}), true);
    splitter = Await(ours, started);
    ffmpeg = Await(theirs, started);
    if (!ffmpeg.ok || !splitter.ok) {
      state.SkipWithError(!ffmpeg.ok ? "ffmpeg did not run" : "the live splitter graph did not run");
      return;
    }
    state.SetIterationTime(splitter.wallSeconds);
  }
  state.counters["cpu_ms_per_stream_s"] = 1000 * splitter.cpuSeconds / seconds;
  state.counters["ffmpeg_cpu_ms_per_stream_s"] = 1000 * ffmpeg.cpuSeconds / seconds;
  state.counters["cpu_ratio"] = splitter.cpuSeconds / ffmpeg.cpuSeconds;
  state.counters["wakeups_per_s"] = splitter.wakeUps / seconds;
  state.counters["ffmpeg_wakeups_per_s"] = ffmpeg.wakeUps / seconds;
  state.counters["peak_MB"] = splitter.peakMegabytes;
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes, run by the benchmarks below.
  if (argc == 4 && std::strcmp(argv[1], "--child-passes") == 0) return RunChild(argv[3], std::atoi(argv[2]), 0);
  if (argc == 4 && std::strcmp(argv[1], "--child-live") == 0) return RunChild(argv[3], 0, std::atoi(argv[2]));

  std::vector<char*> rest;
  if (const char* env = std::getenv("PELKO_BENCH_INPUT")) g_settings.input = env;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--input" && i + 1 < argc) {
      g_settings.input = argv[++i];
    } else if (arg.rfind("--input=", 0) == 0) {
      g_settings.input = arg.substr(8);
    } else if (arg == "--live-seconds" && i + 1 < argc) {
      g_settings.liveSeconds = std::max(1, std::atoi(argv[++i]));
    } else {
      rest.push_back(argv[i]);
    }
  }
  struct stat info {};
  if (g_settings.input.empty() || stat(g_settings.input.c_str(), &info) != 0) {
    std::fprintf(stderr, "usage: %s --input FILE [--live-seconds N] [benchmark flags]\n"
                         "       (or PELKO_BENCH_INPUT=FILE); see bench/splitter_filter/README.md\n", argv[0]);
    return 2;
  }
  g_settings.inputBytes = info.st_size;
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  g_settings.self = length > 0 ? std::string(self, static_cast<size_t>(length)) : argv[0];

  benchmark::RegisterBenchmark("five_passes", BM_FivePasses)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("one_pass", BM_OnePass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("live", BM_Live)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
