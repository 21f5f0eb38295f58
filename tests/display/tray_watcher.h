// What a desktop's panel does with StatusNotifierItems, played by the test
// on a session bus of its own: a dbus-daemon, a watcher with a host that
// items register with, and a host's questions and clicks to an item.
#pragma once

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// dbus-daemon --session on a socket in a folder of its own.
class PrivateSessionBus {
 public:
  PrivateSessionBus() = default;
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // False (reason in Failure()) when dbus-daemon is missing or does not start.
  bool Start();
  const std::string& Address() const { return m_address; }
  const std::string& Failure() const { return m_failure; }

 private:
  pid_t m_pid = -1;
  std::string m_folder, m_address, m_failure;
};

// org.kde.StatusNotifierWatcher with a host registered, served on a thread.
class TrayWatcher {
 public:
  TrayWatcher() = default;
  ~TrayWatcher();
  TrayWatcher(const TrayWatcher&) = delete;
  TrayWatcher& operator=(const TrayWatcher&) = delete;

  bool Start(const std::string& address);
  // The services that registered an item, in order.
  std::vector<std::string> Items();
  // How often items sent a signal of this name (NewToolTip, NewIcon).
  int SignalsSeen(const std::string& member);

 private:
  static int OnRegisterItem(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnRegisterHost(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnItemSignal(sd_bus_message* signal, void* self, sd_bus_error* error);
  static int GetProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                         sd_bus_message* reply, void* self, sd_bus_error* error);

  sd_bus* m_bus = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::vector<std::string> m_items;
  std::map<std::string, int> m_signals;
};

// A host's view of one item, through a connection of its own.
struct ItemPixmap {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, top row first
};
class TrayHost {
 public:
  explicit TrayHost(const std::string& address);
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  bool Connected() const { return m_bus != nullptr; }
  std::string StringProperty(const std::string& item, const char* name);
  std::string ToolTipTitle(const std::string& item);
  std::vector<ItemPixmap> IconPixmaps(const std::string& item);
  bool Call(const std::string& item, const char* method, int x, int y);
  bool NameHasOwner(const std::string& name);

 private:
  sd_bus* m_bus = nullptr;
};
