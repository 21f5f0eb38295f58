/*
 * Maps opaque handles to shared objects under one recursive lock, so callers already holding
 * GdiLock can register, find or remove objects. The table owns one reference per handle; removal
 * ends the lookup, while the object lives until its last holder lets go.
 */
#include "gdi/object_table.h"

#include <unordered_map>

namespace pelko::gdi {
namespace {

struct Table {
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
  uintptr_t next = 0x1000;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives static destructors that still release objects
  return *table;
}

}  // namespace

std::recursive_mutex& GdiLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

HGDIOBJ RegisterObject(std::shared_ptr<Object> object) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  Table& table = TheTable();
  // Stepping before use makes the first handle 0x1004. Numbers are not reused after removal, so a
  // stale handle finds nothing.
  table.next += 4;
  table.objects[table.next] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(table.next);
}

std::shared_ptr<Object> FindObject(HGDIOBJ handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto found = TheTable().objects.find(reinterpret_cast<uintptr_t>(handle));
  return found == TheTable().objects.end() ? nullptr : found->second;
}

void RemoveObject(HGDIOBJ handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  TheTable().objects.erase(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace pelko::gdi
