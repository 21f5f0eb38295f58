/*
 * Shows an icon with a tooltip in the desktop's status area over the user's D-Bus session bus, and
 * passes clicks on it to a handler. Registration does all its bus calls on the caller's thread and
 * starts the item's own thread last; from then on only that thread uses the connection until the
 * destructor has joined it. The setters change the shown state under m_mutex, raise a flag and
 * wake the thread through an eventfd. The thread turns the flags into signals, and a host answers
 * those by reading the properties, which are served from the same state.
 */
#include "display/status_notifier_item.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

namespace pelko::display {

namespace {

const char kWatcher[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kInterface[] = "org.kde.StatusNotifierItem";
const char kPath[] = "/StatusNotifierItem";
// A watcher that does not answer within this is taken as none.
constexpr uint64_t kCallTimeoutUs = 1000 * 1000;

// Uses the monotonic clock in microseconds because sd_bus_get_timeout gives its deadline as a time
// on that clock.
uint64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// a(iiay): the icon in network byte order, A R G B, as the hosts read it.
int AppendPixmaps(sd_bus_message* reply, const IconImage& icon) {
  int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
  // An icon of width 0 becomes an empty array, which is still a complete value of the property's
  // type.
  if (r < 0 || icon.width == 0) return r < 0 ? r : sd_bus_message_close_container(reply);
  std::vector<uint8_t> bytes;
  bytes.reserve(icon.argb.size() * 4);
  // Shifts give the same byte order on every CPU: 0x80FF0000 goes out as 80 FF 00 00.
  for (uint32_t p : icon.argb) {
    bytes.push_back(static_cast<uint8_t>(p >> 24));
    bytes.push_back(static_cast<uint8_t>(p >> 16));
    bytes.push_back(static_cast<uint8_t>(p >> 8));
    bytes.push_back(static_cast<uint8_t>(p));
  }
  if ((r = sd_bus_message_open_container(reply, 'r', "iiay")) < 0) return r;
  if ((r = sd_bus_message_append(reply, "ii", icon.width, icon.height)) < 0) return r;
  if ((r = sd_bus_message_append_array(reply, 'y', bytes.data(), bytes.size())) < 0) return r;
  if ((r = sd_bus_message_close_container(reply)) < 0) return r;
  return sd_bus_message_close_container(reply);
}

}  // namespace

// The table is static because sd-bus keeps a pointer to it for as long as the object is exported.
// The offsets of 0 make the callbacks receive the item itself as self. IconPixmap and ToolTip lack
// the CONST flag since the setters change them; a property made changeable later has to lose it
// too.
const sd_bus_vtable* StatusNotifierItem::Vtable() {
  constexpr sd_bus_property_get_t get = &GetProperty;
  constexpr sd_bus_message_handler_t click = &OnClick, ignored = &OnIgnored;
  static const sd_bus_vtable table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Category", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Id", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Title", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Status", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("WindowId", "i", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("ItemIsMenu", "b", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconName", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconPixmap", "a(iiay)", get, 0, 0),
      SD_BUS_PROPERTY("OverlayIconName", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionIconName", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionMovieName", "s", get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", get, 0, 0),
      SD_BUS_METHOD("Activate", "ii", "", click, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("ContextMenu", "ii", "", click, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SecondaryActivate", "ii", "", ignored, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Scroll", "is", "", ignored, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("NewIcon", "", 0),
      SD_BUS_SIGNAL("NewToolTip", "", 0),
      SD_BUS_SIGNAL("NewTitle", "", 0),
      SD_BUS_SIGNAL("NewStatus", "s", 0),
      SD_BUS_VTABLE_END};
  return table;
}

// Returns null as soon as a step fails, and the unique_ptr then lets the destructor release what
// was already acquired.
std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Register(const std::string& id, const std::string& toolTip,
                                                                 const IconImage* icon, ClickHandler onClick) {
  static std::atomic<int> made{0};
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem);
  item->m_onClick = std::move(onClick);
  item->m_shown.id = id;
  item->m_shown.toolTip = toolTip;
  if (icon != nullptr) item->m_shown.icon = *icon;
  if (sd_bus_open_user(&item->m_bus) < 0) return nullptr;
  sd_bus_set_method_call_timeout(item->m_bus, kCallTimeoutUs);

  // Only a watcher that a host registered with shows the item.
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // An int, not a bool, since sd-bus writes a D-Bus boolean as an int.
  int hostThere = 0;
  const int asked = sd_bus_get_property_trivial(item->m_bus, kWatcher, kWatcherPath, kWatcher,
                                                "IsStatusNotifierHostRegistered", &error, 'b', &hostThere);
  // Freeing also resets the error to empty, so the registration call below can use it again.
  sd_bus_error_free(&error);
  if (asked < 0 || !hostThere) return nullptr;

  // The counter keeps several items of one process apart: the first one in process 4200 ends in
  // -4200-1, the next in -4200-2.
  const std::string name =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++made);
  // The object and the name have to be there before the watcher hears of them, as a host may ask
  // for the properties at once. Requests that come before the thread runs wait in the connection's
  // queue.
  if (sd_bus_add_object_vtable(item->m_bus, &item->m_slot, kPath, kInterface,
                               Vtable(), item.get()) < 0 ||
      sd_bus_request_name(item->m_bus, name.c_str(), 0) < 0)
    return nullptr;
  const int registered = sd_bus_call_method(item->m_bus, kWatcher, kWatcherPath, kWatcher,
                                            "RegisterStatusNotifierItem", &error, nullptr, "s", name.c_str());
  sd_bus_error_free(&error);
  if (registered < 0) return nullptr;
  // Non-blocking, so that neither a setter's write nor the thread's read can hang on the counter.
  item->m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (item->m_wake < 0) return nullptr;
  item->m_thread = std::thread([raw = item.get()] { raw->Run(); });
  return item;
}

// The flag is set before the wake, so the woken thread is sure to see it. The bus is released only
// after the join, because the thread uses it until then. An item whose registration failed has no
// thread to stop.
StatusNotifierItem::~StatusNotifierItem() {
  if (m_thread.joinable()) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_stopping = true;
    }
    Wake();
    m_thread.join();
  }
  sd_bus_slot_unref(m_slot);
  if (m_bus != nullptr) sd_bus_flush_close_unref(m_bus);
  if (m_wake >= 0) close(m_wake);
}

void StatusNotifierItem::SetToolTip(const std::string& toolTip) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_shown.toolTip == toolTip) return;
    m_shown.toolTip = toolTip;
    m_newToolTip = true;
  }
  Wake();
}

void StatusNotifierItem::SetIcon(const IconImage* icon) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Unlike the tooltip, the icon is not compared with the old one, so each call leads to a
    // signal. Null clears the icon.
    m_shown.icon = icon != nullptr ? *icon : IconImage{};
    m_newIcon = true;
  }
  Wake();
}

// The counter stays readable until it is read, so a wake sent while the thread is not yet in poll
// is not lost.
void StatusNotifierItem::Wake() {
  const uint64_t one = 1;
  if (write(m_wake, &one, sizeof one) < 0) {
    // Already signalled: the counter is only read as "something changed".
  }
}

void StatusNotifierItem::Run() {
  for (;;) {
    bool newToolTip = false, newIcon = false;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (m_stopping) break;
      // Takes and clears the flags in one step. Three tooltip changes before this point give one
      // signal, and the host then reads the last text.
      std::swap(newToolTip, m_newToolTip);
      std::swap(newIcon, m_newIcon);
    }
    // The host reads the properties again on these.
    if (newToolTip) sd_bus_emit_signal(m_bus, kPath, kInterface, "NewToolTip", "");
    if (newIcon) sd_bus_emit_signal(m_bus, kPath, kInterface, "NewIcon", "");
    int processed = 0;
    // Runs GetProperty and the method handlers on this thread, so m_mutex must not be held here:
    // GetProperty locks it. The queue is emptied before the poll, since messages already read from
    // the socket no longer make it readable.
    while ((processed = sd_bus_process(m_bus, nullptr)) > 0) {
    }
    if (processed < 0) break;  // the bus went away; the host forgets the item
    const int events = sd_bus_get_events(m_bus);
    pollfd watched[2] = {{sd_bus_get_fd(m_bus), static_cast<short>(events < 0 ? 0 : events), 0},
                         {m_wake, POLLIN, 0}};
    uint64_t until = 0;
    int timeoutMs = -1;
    if (sd_bus_get_timeout(m_bus, &until) > 0 && until != UINT64_MAX) {
      const uint64_t now = NowUs();
      // Rounds up so that poll does not return before the deadline: 1500 us left gives (1500 +
      // 999) / 1000 = 2 ms. A deadline already past gives 0, which does not wait.
      timeoutMs = until <= now ? 0 : static_cast<int>((until - now + 999) / 1000);
    }
    poll(watched, 2, timeoutMs);
    uint64_t count = 0;
    // Reading sets the counter back to 0; otherwise each later poll would return at once.
    if ((watched[1].revents & POLLIN) && read(m_wake, &count, sizeof count) < 0) count = 0;
  }
}

// Locks because the setters run on other threads. A name without a branch here is answered with an
// empty string, so a new property of another type needs its own branch to match its signature in
// the table.
int StatusNotifierItem::GetProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                                    void* self, sd_bus_error*) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  std::lock_guard<std::mutex> hold(item->m_mutex);
  const Shown& shown = item->m_shown;
  const std::string_view name = property;
  if (name == "Category") return sd_bus_message_append(reply, "s", "ApplicationStatus");
  if (name == "Id" || name == "Title") return sd_bus_message_append(reply, "s", shown.id.c_str());
  if (name == "Status") return sd_bus_message_append(reply, "s", "Active");
  if (name == "WindowId") return sd_bus_message_append(reply, "i", 0);
  if (name == "ItemIsMenu") return sd_bus_message_append(reply, "b", 0);
  if (name == "IconPixmap") return AppendPixmaps(reply, shown.icon);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return AppendPixmaps(reply, IconImage{});
  if (name == "ToolTip") {
    // The fields are icon name, pixmaps, title and description; the tooltip's text goes out as the
    // title and the others stay empty.
    int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r < 0 || (r = sd_bus_message_append(reply, "s", "")) < 0 || (r = AppendPixmaps(reply, IconImage{})) < 0 ||
        (r = sd_bus_message_append(reply, "ss", shown.toolTip.c_str(), "")) < 0)
      return r;
    return sd_bus_message_close_container(reply);
  }
  return sd_bus_message_append(reply, "s", "");  // the icon names: the pixmaps say it all
}

int StatusNotifierItem::OnClick(sd_bus_message* call, void* self, sd_bus_error*) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  int x = 0, y = 0;
  const int r = sd_bus_message_read(call, "ii", &x, &y);
  // A negative result makes sd-bus answer the caller with an error.
  if (r < 0) return r;
  const Click click =
      std::strcmp(sd_bus_message_get_member(call), "ContextMenu") == 0 ? Click::ContextMenu : Click::Activate;
  // Called on the bus thread without m_mutex, so the handler may use the setters. It must not
  // destroy the item, as the thread would then join itself. The host gets its reply only after the
  // handler returns.
  if (item->m_onClick) item->m_onClick(click, x, y);
  return sd_bus_reply_method_return(call, "");
}

// The empty reply keeps the host from waiting for an answer; the arguments are left unread.
int StatusNotifierItem::OnIgnored(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "");
}

}  // namespace pelko::display
