/*
 * Keeps a process-wide table from device names to factories and routes control calls to the
 * devices they make. Opening looks up the factory and calls it for a new device object;
 * DeviceIoControl later finds that object through its handle. The table's mutex guards the map
 * alone, not the factories or devices while they run.
 */
#include "kernel/device.h"

#include <map>
#include <mutex>

#include "base/errors.h"

namespace {

// Folds ASCII letters only; other letters must match exactly.
std::u16string Folded(const std::u16string& name) {
  std::u16string folded = name;
  for (auto& c : folded) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return folded;
}

struct Devices {
  std::mutex lock;
  std::map<std::u16string, PelkoDeviceFactory> factories;
};

Devices& Registry() {
  static Devices& devices = *new Devices();
  return devices;
}

}  // namespace

void PelkoRegisterDevice(const WCHAR* name, PelkoDeviceFactory factory) {
  Devices& d = Registry();
  std::lock_guard<std::mutex> g(d.lock);
  if (factory) d.factories[Folded(name)] = std::move(factory);
  else d.factories.erase(Folded(name));
}

std::shared_ptr<PelkoDevice> PelkoOpenDevice(const std::u16string& name, DWORD access, DWORD share, DWORD flags) {
  PelkoDeviceFactory factory;
  {
    Devices& d = Registry();
    std::lock_guard<std::mutex> g(d.lock);
    auto it = d.factories.find(Folded(name));
    // The factory is copied so that it can run after the lock is released; one that registers a
    // device itself would otherwise deadlock on this non-recursive mutex.
    if (it != d.factories.end()) factory = it->second;
  }
  if (!factory) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return factory(access, share, flags);
}

extern "C" BOOL WINAPI DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                                       LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                                       LPOVERLAPPED overlapped) {
  auto object = PelkoLookupHandle(device);
  if (!object) return FALSE;
  if (object->Kind() != PelkoObjectKind::Device) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  // The Kind check above is what makes this unchecked cast valid.
  return std::static_pointer_cast<PelkoDevice>(object)->IoControl(ioControlCode, inBuffer, inBufferSize, outBuffer,
                                                                   outBufferSize, bytesReturned, overlapped);
}
