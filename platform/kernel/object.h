// Kernel objects behind HANDLEs: the process-wide handle table, the table of
// named objects and the dispatcher that waits are built on. Other areas of the
// layer (user, device) build their own objects on these classes.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/wintypes.h"

enum class PelkoObjectKind { Event, Mutex, Semaphore, Thread, Process, File, Device, Other };

class PELKO_API PelkoObject {
 public:
  virtual ~PelkoObject();
  virtual PelkoObjectKind Kind() const = 0;
  // Waitable objects answer this; others cannot be waited on.
  virtual class PelkoWaitable* AsWaitable() { return nullptr; }

  // The object's name when it was created named; empty otherwise.
  std::u16string name;
  // Count of open handles; a named object leaves the name table at zero.
  int handleCount = 0;
};

struct PelkoWaitBlock;

// Threads to wake after the dispatcher lock is let go. Woken under it, each
// would first block on the lock its waker still holds: a thread switch for
// nothing, and on a virtual machine a costly one.
class PELKO_API PelkoWakeList {
 public:
  static constexpr size_t kKept = 4;
  PelkoWakeList() = default;
  PelkoWakeList(const PelkoWakeList&) = delete;
  PelkoWakeList& operator=(const PelkoWakeList&) = delete;
  // Declared before the lock is taken, so that it wakes them after.
  ~PelkoWakeList();
  // Lock held. Past kKept waiters, the rest are woken at once.
  void Add(PelkoWaitBlock* block);

 private:
  std::shared_ptr<PelkoWaitBlock> m_blocks[kKept];
  size_t m_count = 0;
};

// An object that threads wait on. Its state is guarded by the dispatcher lock:
// one lock for all waitable objects, so that a wait on several objects sees
// and takes them atomically.
class PELKO_API PelkoWaitable : public PelkoObject {
 public:
  PelkoWaitable* AsWaitable() override { return this; }
  // Whether a wait by this thread would be satisfied now. Dispatcher lock held.
  virtual bool IsSignalledFor(DWORD threadId) const = 0;
  // Takes the object for a satisfied wait (resets an auto-reset event, counts a
  // semaphore down, owns a mutex). Returns true when the wait is an abandoned one.
  virtual bool Acquire(DWORD threadId) { return false; }
  // Wakes the first thread waiting on this object alone (auto-reset pulse) or
  // all of them, telling them this object was signalled for them. Lock held.
  void PulseWaiters(bool all);
  // Hands over the threads waiting on this object, for the caller to wake
  // once it has let the lock go. Lock held.
  void TakeWaitersToWake(PelkoWakeList& wakes);

  std::vector<PelkoWaitBlock*> waiters;
};

// A thread's wait in progress. Each thread has one, kept with its state and
// shared, so that a waker may still wake it after letting the lock go.
struct PelkoWaitBlock : std::enable_shared_from_this<PelkoWaitBlock> {
  std::condition_variable wake;
  PelkoWaitable* pulsedBy = nullptr;
  bool waitAll = false;
};

// The lock guarding the state of every waitable object. Lock order: the
// handle table's lock is never taken while this one is held.
PELKO_API std::mutex& PelkoDispatcherLock();

// Handle table. Insert returns a new handle that holds a reference to the object.
PELKO_API HANDLE PelkoInsertHandle(std::shared_ptr<PelkoObject> object, DWORD access);
// The object behind a handle (pseudo handles of the current thread and process
// included), or null with ERROR_INVALID_HANDLE set.
PELKO_API std::shared_ptr<PelkoObject> PelkoLookupHandle(HANDLE handle);
PELKO_API std::shared_ptr<PelkoWaitable> PelkoLookupWaitable(HANDLE handle);
// The waitable objects of `count` handles, looked up under one hold of the
// table; false (ERROR_INVALID_HANDLE) when one of them is not a waitable object.
PELKO_API bool PelkoLookupWaitables(const HANDLE* handles, size_t count, std::shared_ptr<PelkoWaitable>* objects);
// The access a handle was opened with; false with ERROR_INVALID_HANDLE for an
// unknown handle. Pseudo handles have every right.
PELKO_API bool PelkoHandleAccess(HANDLE handle, DWORD& access);

// Named objects of the process. Opening a name gives the live object or null.
// (A cross-process name space, for the single-instance mutex, can consult this
// table first and then its own.)
PELKO_API std::shared_ptr<PelkoObject> PelkoFindNamedObject(const std::u16string& name);

// Creates a named or unnamed object with Windows rules: when the name exists
// and holds an object of the same kind, that object is opened and
// ERROR_ALREADY_EXISTS set; another kind fails with ERROR_INVALID_HANDLE.
// `make` builds the new object. Returns the handle or null.
PELKO_API HANDLE PelkoCreateNamedObject(const WCHAR* name, PelkoObjectKind kind, DWORD access,
                                        const std::function<std::shared_ptr<PelkoObject>()>& make);
// Opens an existing named object of the kind; ERROR_FILE_NOT_FOUND when none.
PELKO_API HANDLE PelkoOpenNamedObject(const WCHAR* name, PelkoObjectKind kind, DWORD access);
