// An icon in the desktop's notification area as a StatusNotifierItem on the
// D-Bus session bus: its own connection and a thread that answers the tray
// host's questions and brings its clicks. Made only while a watcher runs
// that a host has registered with; otherwise the caller shows the icon
// another way.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "display/icon_image.h"

namespace pelko::display {

class StatusNotifierItem {
 public:
  enum class Click { Activate, ContextMenu };
  // Called on the item's thread; x, y: where the host says the pointer is.
  using ClickHandler = std::function<void(Click click, int x, int y)>;

  // Null when there is no session bus, no watcher or no host.
  static std::unique_ptr<StatusNotifierItem> Register(const std::string& id, const std::string& toolTip,
                                                      const IconImage* icon, ClickHandler onClick);
  // Leaves the bus, so that the watcher forgets the item.
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  void SetToolTip(const std::string& toolTip);
  void SetIcon(const IconImage* icon);

 private:
  struct Shown {
    std::string id;
    std::string toolTip;
    IconImage icon;  // width 0: none
  };
  StatusNotifierItem() = default;
  void Run();
  void Wake();
  static const sd_bus_vtable* Vtable();
  static int GetProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                         sd_bus_message* reply, void* self, sd_bus_error* error);
  static int OnClick(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnIgnored(sd_bus_message* call, void* self, sd_bus_error* error);

  sd_bus* m_bus = nullptr;
  sd_bus_slot* m_slot = nullptr;
  ClickHandler m_onClick;
  int m_wake = -1;  // eventfd

  std::mutex m_mutex;  // guards the members below
  Shown m_shown;
  bool m_newToolTip = false, m_newIcon = false, m_stopping = false;

  std::thread m_thread;
};

}  // namespace pelko::display
