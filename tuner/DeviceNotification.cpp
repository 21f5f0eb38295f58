// Registration of a window for USB device and hub arrivals and removals.
#include "Darv_1Seg.h"
#include "TunerDevice.h"
#include "TunerSlots.h"

namespace {

// GUID_DEVINTERFACE_USB_DEVICE and GUID_DEVINTERFACE_USB_HUB.
constexpr GUID kUsbDevice = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr GUID kUsbHub = {0xF18A0E88, 0xC30C, 0x11D0, {0x88, 0x15, 0x00, 0xA0, 0xC9, 0x06, 0xBE, 0xD8}};

HDEVNOTIFY Register(HWND recipient, const GUID& interfaceClass) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  // Three DWORDs, a 16-byte GUID and a one-character name make 30 bytes, padded to 32.
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = interfaceClass;
  return RegisterDeviceNotificationW(recipient, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

}  // namespace

extern "C" {

BOOL DMB_RegistDeviceNotification(HWND recipient, int slot) {
  if (!IsValidTunerSlot(slot)) return FALSE;
  TunerSlotState& state = TunerSlotOf(slot);
  // One registration per slot: while either handle is held a second call is refused, so no live
  // handle is overwritten. To change the window, unregister first.
  if (state.deviceNotification || state.hubNotification) return FALSE;
  state.deviceNotification = Register(recipient, kUsbDevice);
  state.hubNotification = Register(recipient, kUsbHub);
  return TRUE;
}

BOOL DMB_UnregistDeviceNotification(int slot) {
  TunerSlotState& state = TunerSlotOf(slot);
  // Either handle may be null and is then skipped. Both end up null, so a repeated call does
  // nothing and the slot can register again.
  for (HDEVNOTIFY* n : {&state.deviceNotification, &state.hubNotification}) {
    if (*n) UnregisterDeviceNotification(*n);
    *n = nullptr;
  }
  return TRUE;
}

}  // extern "C"
