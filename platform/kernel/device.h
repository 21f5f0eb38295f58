// Devices behind "\\.\<name>": CreateFileW on such a path reaches a device
// object registered under the name, and DeviceIoControl talks to it.
#pragma once

#include <functional>
#include <memory>

#include "kernel/files.h"
#include "kernel/object.h"

#define METHOD_BUFFERED 0
#define METHOD_IN_DIRECT 1
#define METHOD_OUT_DIRECT 2
#define METHOD_NEITHER 3
#define FILE_ANY_ACCESS 0
#define FILE_READ_ACCESS 0x0001
#define FILE_WRITE_ACCESS 0x0002
#define FILE_DEVICE_UNKNOWN 0x00000022
#define CTL_CODE(deviceType, function, method, access) \
  (((deviceType) << 16) | ((access) << 14) | ((function) << 2) | (method))

// One open of a device.
class PELKO_API PelkoDevice : public PelkoObject {
 public:
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Device; }
  // As DeviceIoControl; sets the last error on failure.
  virtual BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                         LPOVERLAPPED overlapped) = 0;
};

// Opens the device (access, share mode, flags as given to CreateFileW);
// returns null with the last error set when it refuses.
using PelkoDeviceFactory = std::function<std::shared_ptr<PelkoDevice>(DWORD access, DWORD share, DWORD flags)>;

// Registers (or with an empty factory removes) the device "\\.\<name>"; names
// are compared without regard to case.
PELKO_API void PelkoRegisterDevice(const WCHAR* name, PelkoDeviceFactory factory);
// The open of "\\.\<name>", or null with ERROR_FILE_NOT_FOUND when no such device.
PELKO_API std::shared_ptr<PelkoDevice> PelkoOpenDevice(const std::u16string& name, DWORD access, DWORD share,
                                                       DWORD flags);

extern "C" {
PELKO_API BOOL WINAPI DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                                      LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                                      LPOVERLAPPED overlapped);
}
