/*
 * Plays a panel's side of the tray protocol on a bus of the test's own. PrivateSessionBus runs
 * dbus-daemon and yields the address, so it must be started first; TrayWatcher and TrayHost then
 * each open their own connection to it. The watcher serves registrations and counts item signals
 * on its thread, and a mutex guards the lists that the test's thread reads. The host makes
 * blocking calls to an item from the caller's thread.
 */
#include "tray_watcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kStartTimeoutMs = 10000;
const char kWatcher[] = "org.kde.StatusNotifierWatcher";
const char kItemInterface[] = "org.kde.StatusNotifierItem";
const char kItemPath[] = "/StatusNotifierItem";

// Returns a connection the caller must release, or null. The address and the bus-client flag have
// to be set before the start; the flag makes sd-bus say Hello to the daemon, which gives the
// connection its unique name.
sd_bus* Connect(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

}  // namespace

// The check on m_pid matters: kill with -1 would signal every process the user may signal. waitpid
// reaps the daemon, and the socket is removed first because rmdir takes only an empty folder.
PrivateSessionBus::~PrivateSessionBus() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  if (!m_folder.empty()) {
    unlink((m_folder + "/bus").c_str());
    rmdir(m_folder.c_str());
  }
}

bool PrivateSessionBus::Start() {
  // A writable array, since mkdtemp puts the real name in place of the X's.
  char folder[] = "/tmp/pelko-bus-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    m_failure = "no folder for the bus";
    return false;
  }
  m_folder = folder;
  const std::string socket = m_folder + "/bus";
  const std::string listen = "--address=unix:path=" + socket;
  m_pid = fork();
  if (m_pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the bus goes with the test, however it ends
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // With --nofork the daemon keeps the forked process id, so the kill and waitpid on m_pid reach
    // it. execlp returns only on failure; _exit then ends the child without running the exit
    // handlers it inherited from the test.
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(), nullptr);
    _exit(127);
  }
  if (m_pid < 0) {
    m_failure = "cannot start dbus-daemon";
    return false;
  }
  m_address = "unix:path=" + socket;
  // The daemon is ready once a connection to its socket opens, so that is tried about every 20 ms
  // until the time is up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (sd_bus* probe = Connect(m_address)) {
      sd_bus_unref(probe);
      return true;
    }
    // Non-blocking: the id comes back only when the daemon has ended, for example with 127 when it
    // is not installed. It is reaped by then, so m_pid is reset to keep the destructor from
    // signalling an id that may be reused.
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      m_pid = -1;
      break;
    }
    usleep(20000);
  }
  m_failure = "dbus-daemon did not start (is the dbus-daemon package installed?)";
  return false;
}

// The thread uses m_bus without a lock, so it must be joined before the bus is closed.
TrayWatcher::~TrayWatcher() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_bus != nullptr) sd_bus_flush_close_unref(m_bus);
}

bool TrayWatcher::Start(const std::string& address) {
  // Static because sd-bus keeps a pointer to the table instead of copying it.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &TrayWatcher::OnRegisterItem, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", &TrayWatcher::OnRegisterHost, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", &TrayWatcher::GetProperty, 0, 0),
      SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", &TrayWatcher::GetProperty, 0, 0),
      SD_BUS_PROPERTY("ProtocolVersion", "i", &TrayWatcher::GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
      SD_BUS_VTABLE_END};
  m_bus = Connect(address);
  if (m_bus == nullptr) return false;
  // The object and the signal match are in place before the name is requested, so whoever sees the
  // name owned finds the object behind it. After a failure m_bus stays set and the destructor
  // closes it.
  if (sd_bus_add_object_vtable(m_bus, nullptr, "/StatusNotifierWatcher", kWatcher, vtable, this) < 0 ||
      sd_bus_match_signal(m_bus, nullptr, nullptr, kItemPath, kItemInterface, nullptr, &TrayWatcher::OnItemSignal,
                          this) < 0 ||
      sd_bus_request_name(m_bus, kWatcher, 0) < 0)
    return false;
  // Started last, as the calls above use the same connection. A positive result means there may be
  // more to handle; otherwise the wait lasts at most 50 ms, which bounds how late m_stop is
  // noticed.
  m_thread = std::thread([this] {
    while (!m_stop) {
      if (sd_bus_process(m_bus, nullptr) > 0) continue;
      sd_bus_wait(m_bus, 50 * 1000);
    }
  });
  return true;
}

std::vector<std::string> TrayWatcher::Items() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_items;
}

int TrayWatcher::SignalsSeen(const std::string& member) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // find, not operator[], so that asking about an unseen signal adds no entry.
  auto found = m_signals.find(member);
  return found == m_signals.end() ? 0 : found->second;
}

int TrayWatcher::OnRegisterItem(sd_bus_message* call, void* self, sd_bus_error*) {
  const char* service = nullptr;
  const int r = sd_bus_message_read(call, "s", &service);
  if (r < 0) return r;
  auto* watcher = static_cast<TrayWatcher*>(self);
  {
    std::lock_guard<std::mutex> hold(watcher->m_mutex);
    // Copies the name, which points into the message. An item that registers twice is listed
    // twice.
    watcher->m_items.emplace_back(service);
  }
  return sd_bus_reply_method_return(call, "");
}

int TrayWatcher::OnRegisterHost(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "");
}

int TrayWatcher::OnItemSignal(sd_bus_message* signal, void* self, sd_bus_error*) {
  auto* watcher = static_cast<TrayWatcher*>(self);
  std::lock_guard<std::mutex> hold(watcher->m_mutex);
  ++watcher->m_signals[sd_bus_message_get_member(signal)];
  return 0;
}

// Serves all three properties; a name that matches neither test is taken as the item list. Once r
// is negative, the appends are skipped and the error is returned.
int TrayWatcher::GetProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                             void* self, sd_bus_error*) {
  auto* watcher = static_cast<TrayWatcher*>(self);
  const std::string_view name = property;
  if (name == "IsStatusNotifierHostRegistered") return sd_bus_message_append(reply, "b", 1);
  if (name == "ProtocolVersion") return sd_bus_message_append(reply, "i", 0);
  int r = sd_bus_message_open_container(reply, 'a', "s");
  std::lock_guard<std::mutex> hold(watcher->m_mutex);
  for (const std::string& item : watcher->m_items)
    if (r >= 0) r = sd_bus_message_append(reply, "s", item.c_str());
  return r < 0 ? r : sd_bus_message_close_container(reply);
}

TrayHost::TrayHost(const std::string& address) : m_bus(Connect(address)) {}

TrayHost::~TrayHost() {
  if (m_bus != nullptr) sd_bus_flush_close_unref(m_bus);
}

// Gives an empty string on failure too, so the caller cannot tell that from an empty property. The
// value is allocated by sd-bus and freed here.
std::string TrayHost::StringProperty(const std::string& item, const char* name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  char* value = nullptr;
  std::string out;
  if (sd_bus_get_property_string(m_bus, item.c_str(), kItemPath, kItemInterface, name, &error, &value) >= 0) {
    out = value;
    free(value);
  }
  sd_bus_error_free(&error);
  return out;
}

std::string TrayHost::ToolTipTitle(const std::string& item) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::string title;
  if (sd_bus_get_property(m_bus, item.c_str(), kItemPath, kItemInterface, "ToolTip", &error, &reply,
                          "(sa(iiay)ss)") >= 0) {
    const char* iconName = nullptr;
    const char* text = nullptr;
    // The title is the third field, so the icon name is read and the pixmaps are skipped to reach
    // it. It is copied before the reply that holds it is released.
    if (sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss") >= 0 &&
        sd_bus_message_read(reply, "s", &iconName) >= 0 && sd_bus_message_skip(reply, "a(iiay)") >= 0 &&
        sd_bus_message_read(reply, "s", &text) >= 0)
      title = text;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return title;
}

std::vector<ItemPixmap> TrayHost::IconPixmaps(const std::string& item) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::vector<ItemPixmap> pixmaps;
  if (sd_bus_get_property(m_bus, item.c_str(), kItemPath, kItemInterface, "IconPixmap", &error, &reply,
                          "a(iiay)") >= 0 &&
      sd_bus_message_enter_container(reply, 'a', "(iiay)") >= 0) {
    // Entering gives 0 at the end of the array, which ends the loop. Each struct must be left
    // again before the next can be entered.
    while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
      ItemPixmap pixmap;
      const void* bytes = nullptr;
      size_t size = 0;
      if (sd_bus_message_read(reply, "ii", &pixmap.width, &pixmap.height) < 0 ||
          sd_bus_message_read_array(reply, 'y', &bytes, &size) < 0)
        break;
      const auto* b = static_cast<const uint8_t*>(bytes);
      // Bytes FF 10 20 30 become 0xFF102030. An incomplete pixel at the end is dropped: 6 bytes
      // give one pixel.
      for (size_t i = 0; i + 3 < size; i += 4)  // network byte order: A R G B
        pixmap.argb.push_back(uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3]);
      pixmaps.push_back(std::move(pixmap));
      sd_bus_message_exit_container(reply);
    }
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return pixmaps;
}

// True when the item answered without an error; the content of its answer is not fetched.
bool TrayHost::Call(const std::string& item, const char* method, int x, int y) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r =
      sd_bus_call_method(m_bus, item.c_str(), kItemPath, kItemInterface, method, &error, nullptr, "ii", x, y);
  sd_bus_error_free(&error);
  return r >= 0;
}

bool TrayHost::NameHasOwner(const std::string& name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // An int because sd-bus writes a "b" as an int, which would overrun a bool. It stays 0 when the
  // call fails, so false can also mean that.
  int has = 0;
  if (sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", &error, &reply, "s", name.c_str()) >= 0)
    sd_bus_message_read(reply, "b", &has);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return has != 0;
}
