#include "display/x11_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "user/close_on_signal.h"

namespace pelko::display {

namespace {

// How long the close asked for on a lost connection may take.
constexpr auto kCloseBound = std::chrono::seconds(20);

std::atomic<X11ErrorTrap*> g_trap{nullptr};
std::mutex g_mutex;
// Error and request codes of the errors already written to the log.
std::set<std::pair<int, int>> g_written;
std::map<Display*, std::function<void()>> g_whenLost;
std::atomic<bool> g_lost{false};

bool OnMainThread() { return syscall(SYS_gettid) == getpid(); }

// Xlib's name of a core request ("X_GetProperty"); empty for an extension's.
std::string RequestName(Display* display, int code) {
  char name[128] = {};
  XGetErrorDatabaseText(display, "XRequest", std::to_string(code).c_str(), "", name, sizeof name);
  return name;
}

int HandleError(Display* display, XErrorEvent* error) {
  X11ErrorTrap* trap = g_trap.load();
  if (trap != nullptr && trap->Take(display, error->serial, error->error_code)) return 0;
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    if (!g_written.emplace(error->error_code, error->request_code).second) return 0;
  }
  char what[128] = {};
  XGetErrorText(display, error->error_code, what, sizeof what);
  const std::string request = RequestName(display, error->request_code);
  std::fprintf(stderr, "pelko: X error %s of request %s(%d.%d) on resource 0x%lx; the program goes on\n", what,
               request.empty() ? "" : (request + " ").c_str(), error->request_code, error->minor_code,
               error->resourceid);
  return 0;
}

// Ends the process unless the close it asked for ends it first.
void CloseForLostConnection() {
  std::fprintf(stderr, "pelko: the connection to the X server is lost; the program closes\n");
  if (PelkoAskTermSignalWindowToClose() == PelkoCloseAsked::kNoWindowYet) _exit(1);
  std::thread([] {
    std::this_thread::sleep_for(kCloseBound);
    std::fprintf(stderr, "pelko: the close did not end the program within %lld s\n",
                 static_cast<long long>(kCloseBound.count()));
    _exit(1);
  }).detach();
}

int HandleLostConnection(Display* display) {
  std::function<void()> lost;
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    auto found = g_whenLost.find(display);
    if (found != g_whenLost.end()) lost = found->second;
  }
  if (lost) lost();
  if (!g_lost.exchange(true)) CloseForLostConnection();
  // The main thread runs the close: on the connections it may use, Xlib goes on, failing.
  if (OnMainThread()) return 0;
  // Xlib holds the connection for this thread; let the others' requests fail at once.
  XUnlockDisplay(display);
  for (;;) pause();
}

// Instead of Xlib's exit: the connection's requests fail from now on.
void GoOnFailing(Display*, void*) {}

}  // namespace

void X11InstallErrorHandler(SDL_Window* sdlWindow) {
  static const bool installed = [] {
    XSetErrorHandler(HandleError);
    XSetIOErrorHandler(HandleLostConnection);
    // A write to a connection the server has closed would end the process by
    // SIGPIPE before Xlib could tell of the loss.
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)installed;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdlWindow, &info) && info.subsystem == SDL_SYSWM_X11)
    XSetIOErrorExitHandler(info.info.x11.display, GoOnFailing, nullptr);
}

void X11WhenConnectionLost(Display* display, std::function<void()> lost) {
  XSetIOErrorExitHandler(display, GoOnFailing, nullptr);
  std::lock_guard<std::mutex> hold(g_mutex);
  g_whenLost[display] = std::move(lost);
}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display), m_firstSerial(NextRequest(display)) {
  g_trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(m_display, False);
  g_trap = nullptr;
}

bool X11ErrorTrap::Caught() {
  XSync(m_display, False);
  return m_caught;
}

bool X11ErrorTrap::Take(Display* display, unsigned long serial, int errorCode) {
  if (display != m_display || serial < m_firstSerial) return false;
  if (errorCode != BadMatch && errorCode != BadWindow) return false;
  m_caught = true;
  return true;
}

}  // namespace pelko::display
