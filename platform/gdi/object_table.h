// The table of GDI objects behind the handles (layer-internal).
#pragma once

#include <memory>
#include <mutex>

#include "base/errors.h"
#include "base/wintypes.h"

namespace pelko::gdi {

struct Object {
  explicit Object(DWORD type) : type(type) {}
  virtual ~Object() = default;
  const DWORD type;  // OBJ_*
  bool stock = false;
  int selectedCount = 0;  // DCs that hold it selected; such objects are not deleted
};

// The one lock of the drawing layer: every GDI call holds it while it works.
std::recursive_mutex& GdiLock();

HGDIOBJ RegisterObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> FindObject(HGDIOBJ handle);
void RemoveObject(HGDIOBJ handle);

// The object of a handle when it is of the given kind; else null with
// ERROR_INVALID_HANDLE set.
template <typename T>
std::shared_ptr<T> FindAs(HGDIOBJ handle, DWORD type) {
  std::shared_ptr<Object> object = FindObject(handle);
  if (!object || object->type != type) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

}  // namespace pelko::gdi
