// Preloaded into the player by live_outside_bench.py: it stamps the moments
// the bench cannot see from outside (the first picture, and the parts of a
// channel change) into the file named by PELKO_OUTSIDE_EVENTS, and asks for
// a channel change when the bench writes "change <index>" into the FIFO
// named by PELKO_OUTSIDE_COMMANDS. Each interposed call goes on to the real one.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <windows.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "Darv_1Seg.h"

namespace {

constexpr UINT kChannelCommandFirst = 40700;  // the main window's channel commands
constexpr DWORD kFadeStepMs = 50;             // the audio fade's steps; its poll sleeps 1 ms

int64_t Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int EventsFile() {
  static const int fd = [] {
    const char* path = std::getenv("PELKO_OUTSIDE_EVENTS");
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

void Event(const char* format, long long a, long long b = 0) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, format, a, b);
  if (EventsFile() >= 0 && n > 0) (void)!write(EventsFile(), line, size_t(n));
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Set when a picture is to be stamped: at start, and after each change's tune.
std::atomic<bool> g_awaitingPicture{true};
std::atomic<bool> g_changing{false};
std::atomic<bool> g_awaitingData{false};

void ServeCommands() {
  const char* path = std::getenv("PELKO_OUTSIDE_COMMANDS");
  if (path == nullptr) return;
  for (;;) {
    FILE* in = std::fopen(path, "r");  // blocks until the bench opens it: no polling
    if (in == nullptr) return;
    int index = 0;
    while (std::fscanf(in, " change %d", &index) == 1) {
      // Looked up in the player's own libraries: the probe links none of them.
      static auto find = reinterpret_cast<decltype(&FindWindowW)>(dlsym(RTLD_DEFAULT, "FindWindowW"));
      static auto post = reinterpret_cast<decltype(&PostMessageW)>(dlsym(RTLD_DEFAULT, "PostMessageW"));
      HWND window = find ? find(u"Pelko_1Seg", nullptr) : nullptr;
      // The picture of the new station comes after its tune: pictures the
      // old graph still decodes meanwhile do not count.
      g_changing = true;
      Event("command %lld\n", Now(CLOCK_MONOTONIC));
      if (window) post(window, WM_COMMAND, kChannelCommandFirst + UINT(index), 0);
    }
    std::fclose(in);
  }
}

__attribute__((constructor)) void StartServing() {
  unsetenv("LD_PRELOAD");  // the player's own helpers run without it
  std::thread([] {
    pthread_setname_np(pthread_self(), "bench probe");
    ServeCommands();
  }).detach();
}

bool OnFadeThread() {
  thread_local int fade = -1;
  if (fade < 0) {
    char name[16] = {};
    prctl(PR_GET_NAME, name);
    fade = std::strcmp(name, "fade") == 0;
  }
  return fade == 1;
}

}  // namespace

// A picture: the decoder's first key frame, which the renderer draws as it
// comes (the first picture of a start is not held for its time). The draw
// itself is not seen: the layer binds its own drawing calls within its
// library, and a picture the window's size is copied without a call outside.
extern "C" int avcodec_receive_frame(AVCodecContext* context, AVFrame* frame) {
  static auto real = Real<decltype(&avcodec_receive_frame)>("avcodec_receive_frame");
  const int result = real(context, frame);
  if (result == 0 && g_awaitingPicture && frame->key_frame &&
      g_awaitingPicture.exchange(false)) {
    Event("picture %lld %lld\n", Now(CLOCK_MONOTONIC), Now(CLOCK_PROCESS_CPUTIME_ID));
    g_changing = false;
  }
  return result;
}

extern "C" BOOL DMB_SetChannel(int frequencyKHz, int slot) {
  static auto real = Real<decltype(&DMB_SetChannel)>("DMB_SetChannel");
  const int64_t begin = Now(CLOCK_MONOTONIC);
  const BOOL result = real(frequencyKHz, slot);
  Event("lock %lld %lld\n", begin, Now(CLOCK_MONOTONIC));
  if (g_changing) g_awaitingPicture = true;
  return result;
}

extern "C" int DMB_StartStreaming(int slot) {
  static auto real = Real<decltype(&DMB_StartStreaming)>("DMB_StartStreaming");
  const int result = real(slot);
  Event("stream %lld\n", Now(CLOCK_MONOTONIC));
  g_awaitingData = true;
  return result;
}

extern "C" BOOL DMB_ReadBuffer(const ReadBufferRequest* request, ReadBufferResult* result, DWORD* bytes, int slot) {
  static auto real = Real<decltype(&DMB_ReadBuffer)>("DMB_ReadBuffer");
  if (g_awaitingData && g_awaitingData.exchange(false)) Event("read %lld\n", Now(CLOCK_MONOTONIC));
  return real(request, result, bytes, slot);
}

extern "C" void WINAPI Sleep(DWORD milliseconds) {
  static auto real = Real<decltype(&Sleep)>("Sleep");
  if (milliseconds != kFadeStepMs || !g_changing || !OnFadeThread()) return real(milliseconds);
  const int64_t begin = Now(CLOCK_MONOTONIC);
  real(milliseconds);
  Event("fade %lld %lld\n", begin, Now(CLOCK_MONOTONIC));
}
