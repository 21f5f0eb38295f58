/*
 * Keeps the process's handle table, which maps numeric handle values to shared kernel objects,
 * together with a table of object names. A handle owns a reference to its object, while a name
 * only refers to it weakly. Lookups copy the reference out under a shared lock, so an object stays
 * alive for its user even if another thread closes the handle meanwhile. Creating, opening and
 * closing handles take the lock exclusively, which also guards each object's handleCount. The lock
 * isn't recursive, so code that holds it must use InsertLocked and not the public functions.
 */
#include "kernel/handles.h"

#include <unistd.h>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "base/errors.h"
#include "kernel/object.h"
#include "kernel/process_object.h"
#include "kernel/thread_object.h"

namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
// The pseudo handles have no table entry, so each function that accepts them tests for them before
// it searches the table.
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

struct HandleEntry {
  std::shared_ptr<PelkoObject> object;
  // Rights belong to the handle, not the object: two handles to one object may differ.
  DWORD access;
};

// Every wait and every event change looks its handle up, from every thread:
// lookups share the lock, so they never wait for one another.
struct HandleTable {
  std::shared_mutex lock;
  std::unordered_map<uintptr_t, HandleEntry> entries;
  // Handle values are never reused, so a handle closed twice fails cleanly.
  uintptr_t next = 0x100;
  // Weak, so that a name doesn't keep its object alive; an expired entry counts as no object.
  std::unordered_map<std::u16string, std::weak_ptr<PelkoObject>> names;
};

HandleTable& Table() {
  // Never destroyed, so that handles can still be closed while static objects are torn down at
  // exit.
  static HandleTable& table = *new HandleTable();
  return table;
}

std::shared_ptr<PelkoObject> CurrentProcessObject() {
  static auto& self = *new std::shared_ptr<PelkoObject>(PelkoMakeCurrentProcessObject());
  return self;
}

// "Local\" and "Global\" name the one name space of the process.
std::u16string NormaliseName(const WCHAR* name) {
  std::u16string n(name);
  for (const std::u16string prefix : {u"Local\\", u"Global\\"}) {
    // Matches at the start only and with exact case: "Local\Foo" and "Foo" both become "Foo", but
    // "local\Foo" stays as it is.
    if (n.rfind(prefix, 0) == 0) return n.substr(prefix.size());
  }
  return n;
}

// The caller holds the table's lock exclusively. Values run 0x100, 0x104, 0x108 and so on, so zero
// is never a valid handle.
HANDLE InsertLocked(HandleTable& t, std::shared_ptr<PelkoObject> object, DWORD access) {
  const uintptr_t value = t.next;
  t.next += 4;
  // Counted before the move below, which leaves object empty.
  ++object->handleCount;
  t.entries.emplace(value, HandleEntry{std::move(object), access});
  return reinterpret_cast<HANDLE>(value);
}

}  // namespace

PelkoObject::~PelkoObject() = default;

HANDLE PelkoInsertHandle(std::shared_ptr<PelkoObject> object, DWORD access) {
  HandleTable& t = Table();
  std::lock_guard<std::shared_mutex> g(t.lock);
  return InsertLocked(t, std::move(object), access);
}

std::shared_ptr<PelkoObject> PelkoLookupHandle(HANDLE handle) {
  if (handle == kCurrentThread) return PelkoCurrentThread().object;
  if (handle == kCurrentProcess) return CurrentProcessObject();
  HandleTable& t = Table();
  {
    std::shared_lock<std::shared_mutex> g(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    // The reference is copied while the lock is held; after that a CloseHandle elsewhere can't
    // destroy the object under the caller.
    if (it != t.entries.end()) return it->second.object;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

bool PelkoHandleAccess(HANDLE handle, DWORD& access) {
  if (handle == kCurrentThread || handle == kCurrentProcess) {
    // All 21 low bits: STANDARD_RIGHTS_REQUIRED, SYNCHRONIZE and the 16 object-specific rights.
    access = 0x1FFFFF;
    return true;
  }
  HandleTable& t = Table();
  std::shared_lock<std::shared_mutex> g(t.lock);
  auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.entries.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  access = it->second.access;
  return true;
}

std::shared_ptr<PelkoWaitable> PelkoLookupWaitable(HANDLE handle) {
  auto object = PelkoLookupHandle(handle);
  if (!object) return nullptr;
  if (object->AsWaitable() == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The result points at the waitable part but shares ownership with the whole object, so holding
  // it keeps the object alive.
  return std::shared_ptr<PelkoWaitable>(object, object->AsWaitable());
}

// A pseudo handle anywhere in the list sends every handle through single lookups; otherwise one
// shared hold of the lock covers them all. On false the array may be partly filled, so use it only
// on true.
bool PelkoLookupWaitables(const HANDLE* handles, size_t count, std::shared_ptr<PelkoWaitable>* objects) {
  for (size_t i = 0; i < count; ++i)
    if (handles[i] == kCurrentThread || handles[i] == kCurrentProcess) {
      // Pseudo handles are resolved outside the table, which may grow meanwhile.
      for (size_t k = 0; k < count; ++k)
        if (!(objects[k] = PelkoLookupWaitable(handles[k]))) return false;
      return true;
    }
  HandleTable& t = Table();
  std::shared_lock<std::shared_mutex> g(t.lock);
  for (size_t i = 0; i < count; ++i) {
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handles[i]));
    // An unknown handle and an object that can't be waited on end in the same error.
    PelkoWaitable* waitable = it == t.entries.end() ? nullptr : it->second.object->AsWaitable();
    if (waitable == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    objects[i] = std::shared_ptr<PelkoWaitable>(it->second.object, waitable);
  }
  return true;
}

// Takes the name as stored, without a "Local\" or "Global\" prefix, because it doesn't normalise
// it.
std::shared_ptr<PelkoObject> PelkoFindNamedObject(const std::u16string& name) {
  HandleTable& t = Table();
  std::shared_lock<std::shared_mutex> g(t.lock);
  auto it = t.names.find(name);
  return it == t.names.end() ? nullptr : it->second.lock();
}

HANDLE PelkoCreateNamedObject(const WCHAR* name, PelkoObjectKind kind, DWORD access,
                              const std::function<std::shared_ptr<PelkoObject>()>& make) {
  if (name == nullptr || name[0] == 0) {
    auto object = make();
    // Set after make(), which may have changed the last error; callers read it to tell a new
    // object from an existing one.
    SetLastError(ERROR_SUCCESS);
    return PelkoInsertHandle(std::move(object), access);
  }
  const std::u16string key = NormaliseName(name);
  HandleTable& t = Table();
  // Held from the search to the insert, so two threads creating the same name can't both build an
  // object. For a named object make() therefore runs under this lock and must not call the handle
  // functions.
  std::lock_guard<std::shared_mutex> g(t.lock);
  auto it = t.names.find(key);
  if (it != t.names.end()) {
    if (auto existing = it->second.lock()) {
      if (existing->Kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      HANDLE h = InsertLocked(t, std::move(existing), access);
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  auto object = make();
  // CloseHandle finds the name table's entry through this field.
  object->name = key;
  t.names[key] = object;
  HANDLE h = InsertLocked(t, std::move(object), access);
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE PelkoOpenNamedObject(const WCHAR* name, PelkoObjectKind kind, DWORD access) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HandleTable& t = Table();
  // Exclusive although it begins as a search, since success adds a handle.
  std::lock_guard<std::shared_mutex> g(t.lock);
  auto it = t.names.find(NormaliseName(name));
  std::shared_ptr<PelkoObject> existing = it == t.names.end() ? nullptr : it->second.lock();
  if (!existing) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (existing->Kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return InsertLocked(t, std::move(existing), access);
}

extern "C" BOOL WINAPI CloseHandle(HANDLE handle) {
  // Closing a pseudo handle does nothing.
  if (handle == kCurrentProcess || handle == kCurrentThread) return TRUE;
  std::shared_ptr<PelkoObject> object;  // released outside the table's lock
  {
    HandleTable& t = Table();
    std::lock_guard<std::shared_mutex> g(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Moved out before the erase, so the object's destructor runs after the lock is released and
    // may itself close handles.
    object = std::move(it->second.object);
    t.entries.erase(it);
    // The name goes with the last handle, even if a running wait still holds the object. The
    // comparison keeps an entry that by now belongs to another object of that name.
    if (--object->handleCount == 0 && !object->name.empty()) {
      auto named = t.names.find(object->name);
      if (named != t.names.end() && named->second.lock() == object) t.names.erase(named);
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target,
                                       DWORD desiredAccess, BOOL inheritHandle, DWORD options) {
  if (sourceProcess != kCurrentProcess || targetProcess != kCurrentProcess) {
    // Handles live in one process here; another process's table is out of reach.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto object = PelkoLookupHandle(source);
  if (!object) return FALSE;
  DWORD access = desiredAccess;
  if (options & DUPLICATE_SAME_ACCESS) {
    HandleTable& t = Table();
    std::shared_lock<std::shared_mutex> g(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(source));
    // A pseudo handle has no entry, so its duplicate gets full rights.
    access = it != t.entries.end() ? it->second.access : 0x1FFFFF;
  }
  HANDLE duplicate = PelkoInsertHandle(std::move(object), access);
  // Closed only after the duplicate exists, so the handle count doesn't touch zero and a named
  // object keeps its name.
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  // Without a target nobody could close the duplicate, so it is closed at once; with
  // DUPLICATE_CLOSE_SOURCE such a call just closes the source.
  if (target) *target = duplicate;
  else CloseHandle(duplicate);
  return TRUE;
}

extern "C" HANDLE WINAPI GetCurrentProcess(void) { return kCurrentProcess; }
extern "C" HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }
