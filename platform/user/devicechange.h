// Device-change notification: windows register for device-interface classes;
// the device layer reports plugs and unplugs through PelkoBroadcastDeviceChange.
#pragma once

#include "base/guid.h"
#include "base/wintypes.h"

#define DBT_DEVNODES_CHANGED 0x0007
#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEQUERYREMOVE 0x8001
#define DBT_DEVICEREMOVEPENDING 0x8003
#define DBT_DEVICEREMOVECOMPLETE 0x8004
#define DBT_DEVTYP_OEM 0x00000000
#define DBT_DEVTYP_VOLUME 0x00000002
#define DBT_DEVTYP_PORT 0x00000003
#define DBT_DEVTYP_DEVICEINTERFACE 0x00000005
#define DBT_DEVTYP_HANDLE 0x00000006

#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000
#define DEVICE_NOTIFY_SERVICE_HANDLE 0x00000001
#define DEVICE_NOTIFY_ALL_INTERFACE_CLASSES 0x00000004

typedef struct _DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
} DEV_BROADCAST_HDR, *PDEV_BROADCAST_HDR;

typedef struct _DEV_BROADCAST_DEVICEINTERFACE_W {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  WCHAR dbcc_name[1];
} DEV_BROADCAST_DEVICEINTERFACE_W, *PDEV_BROADCAST_DEVICEINTERFACE_W;
typedef DEV_BROADCAST_DEVICEINTERFACE_W DEV_BROADCAST_DEVICEINTERFACE;
typedef PDEV_BROADCAST_DEVICEINTERFACE_W PDEV_BROADCAST_DEVICEINTERFACE;

extern "C" {
PELKO_API HDEVNOTIFY WINAPI RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags);
PELKO_API BOOL WINAPI UnregisterDeviceNotification(HDEVNOTIFY notification);
}
#define RegisterDeviceNotification RegisterDeviceNotificationW

// The device layer's report of a plug (DBT_DEVICEARRIVAL) or unplug
// (DBT_DEVICEREMOVECOMPLETE) of a device of `interfaceClass`: every window
// registered for that class (or for all classes) receives WM_DEVICECHANGE with
// a DEV_BROADCAST_DEVICEINTERFACE_W naming `devicePath`, sent on its own
// thread; then every top-level window gets DBT_DEVNODES_CHANGED, posted.
// Windows whose thread does not answer within 5 s are passed over.
PELKO_API void PelkoBroadcastDeviceChange(UINT event, const GUID& interfaceClass, const WCHAR* devicePath);
