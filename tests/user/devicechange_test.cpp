// Device arrival and removal reach the registered windows; every top-level
// window hears that the device tree changed.
#include <gtest/gtest.h>

#include <thread>

#include "test_window.h"

namespace {

// {A5DCBF10-6530-11D2-901F-00C04FB951ED}
const GUID kUsbDevice = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// {F18A0E88-C30C-11D0-8815-00A0C906BED8}
const GUID kUsbHub = {0xF18A0E88, 0xC30C, 0x11D0, {0x88, 0x15, 0x00, 0xA0, 0xC9, 0x06, 0xBE, 0xD8}};

// Returns null when the registration is refused. The size 32 is that of the structure with its
// one-character name: 28 bytes before the name, 2 for it, rounded up to a multiple of 4.
HDEVNOTIFY Register(HWND w, const GUID& cls, DWORD flags = DEVICE_NOTIFY_WINDOW_HANDLE) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = cls;
  return RegisterDeviceNotificationW(w, &filter, flags);
}

// One WM_DEVICECHANGE as a window received it. The path is a copy, since the message's data need
// not outlive the call, and stays empty for events without data.
struct Delivery {
  HWND hwnd;
  WPARAM event;
  std::u16string path;
};

// Filled by DeviceProc, which runs on the thread that made the windows, so the reporting thread
// does not touch it and no lock is needed.
std::vector<Delivery> g_deliveries;

LRESULT CALLBACK DeviceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE) {
    std::u16string path;
    if (lParam) {
      auto* d = (DEV_BROADCAST_DEVICEINTERFACE_W*)lParam;
      EXPECT_EQ(d->dbcc_devicetype, (DWORD)DBT_DEVTYP_DEVICEINTERFACE);
      path = d->dbcc_name;
      // The size counts the name with its terminator: for "x" that is 28 + 2 * (1 + 1) = 32 bytes.
      EXPECT_EQ(d->dbcc_size, (DWORD)(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + 2 * (path.size() + 1)));
    }
    g_deliveries.push_back({hwnd, wParam, path});
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeDeviceWindow() {
  // The static runs the registration once per process; a second one under the same class name
  // would fail.
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = DeviceProc;
    wc.lpszClassName = u"PelkoDeviceTest";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  // A popup without a parent is a top-level window, which is what lets it hear
  // DBT_DEVNODES_CHANGED without registering.
  return CreateWindowExW(0, u"PelkoDeviceTest", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

std::vector<Delivery> Of(HWND hwnd, WPARAM event) {
  std::vector<Delivery> out;
  for (auto& d : g_deliveries)
    if (d.hwnd == hwnd && d.event == event) out.push_back(d);
  return out;
}

TEST(DeviceChange, ArrivalAndRemovalReachTwoRegisteredWindows) {
  g_deliveries.clear();
  HWND first = MakeDeviceWindow(), second = MakeDeviceWindow(), hubOnly = MakeDeviceWindow(),
       everything = MakeDeviceWindow(), unregistered = MakeDeviceWindow();
  // The fourth registration passes an empty class GUID, because the all-classes flag makes the
  // filter's class irrelevant.
  HDEVNOTIFY n1 = Register(first, kUsbDevice), n2 = Register(second, kUsbDevice), n3 = Register(hubOnly, kUsbHub),
             n4 = Register(everything, GUID{}, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
  ASSERT_TRUE(n1 && n2 && n3 && n4);

  // The device layer reports from its own thread while the windows' thread pumps.
  std::thread device([&] {
    PelkoBroadcastDeviceChange(DBT_DEVICEARRIVAL, kUsbDevice, u"\\\\?\\USB#VID_1234&PID_0001#1#{a5dcbf10}");
    PelkoBroadcastDeviceChange(DBT_DEVICEREMOVECOMPLETE, kUsbDevice, u"\\\\?\\USB#VID_1234&PID_0001#1#{a5dcbf10}");
    // Posted after both reports, this ends the loop below, which would otherwise wait in
    // GetMessageW for good.
    PostMessageW(first, WM_QUIT, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_QUIT) DispatchMessageW(&msg);
  // Joining first means nothing more can be reported; the loop after it then takes whatever was
  // still queued behind the quit message.
  device.join();
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);

  for (HWND w : {first, second, everything}) {
    // Must be an ASSERT, as the next line indexes the first element.
    ASSERT_EQ(Of(w, DBT_DEVICEARRIVAL).size(), 1u);
    EXPECT_EQ(Of(w, DBT_DEVICEARRIVAL)[0].path, u"\\\\?\\USB#VID_1234&PID_0001#1#{a5dcbf10}");
    EXPECT_EQ(Of(w, DBT_DEVICEREMOVECOMPLETE).size(), 1u);
  }
  // The hub window is registered, but for another class, and the last window not at all; neither
  // gets the interface event.
  EXPECT_TRUE(Of(hubOnly, DBT_DEVICEARRIVAL).empty());
  EXPECT_TRUE(Of(unregistered, DBT_DEVICEARRIVAL).empty());
  for (HWND w : {first, second, hubOnly, everything, unregistered})
    EXPECT_EQ(Of(w, DBT_DEVNODES_CHANGED).size(), 2u);  // one per report, without registration

  EXPECT_TRUE(UnregisterDeviceNotification(n2));
  // The handle was spent by the first call, so a second one reports failure.
  EXPECT_FALSE(UnregisterDeviceNotification(n2));
  // Emptied so that the counts below cover only the report made after `second` was unregistered.
  g_deliveries.clear();
  PelkoBroadcastDeviceChange(DBT_DEVICEARRIVAL, kUsbDevice, u"x");  // same thread: direct calls
  EXPECT_EQ(Of(first, DBT_DEVICEARRIVAL).size(), 1u);
  EXPECT_TRUE(Of(second, DBT_DEVICEARRIVAL).empty());
  for (HDEVNOTIFY n : {n1, n3, n4}) UnregisterDeviceNotification(n);
  for (HWND w : {first, second, hubOnly, everything, unregistered}) DestroyWindow(w);
  // Discards what is left in this thread's queue, so that later tests do not receive it.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(DeviceChange, RegistrationNeedsAWindowAndAnInterfaceFilter) {
  HWND w = MakeDeviceWindow();
  // A valid header of another device type: the window is good, so the refusal comes from the
  // filter.
  DEV_BROADCAST_HDR volume{sizeof volume, DBT_DEVTYP_VOLUME, 0};
  EXPECT_EQ(RegisterDeviceNotificationW(w, &volume, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
  DestroyWindow(w);
  // The reverse case: the filter that worked above, with a window that no longer exists.
  EXPECT_EQ(Register(w, kUsbDevice), nullptr);
}

}  // namespace
