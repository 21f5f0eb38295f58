// Window classes: registered by name (case-insensitive) or found by atom.
#include <cctype>
#include <type_traits>

#include "base/errors.h"
#include "user/user_state.h"
#include "user/usererrors.h"

namespace {

// Keys are names folded by Key, while each class keeps its name as registered. Atoms count up from
// 0xC000, and unregistering a class does not hand its number back.
struct ClassTable {
  std::map<std::u16string, std::shared_ptr<PelkoWindowClass>> byName;
  ATOM nextAtom = 0xC000;
};

// Built on first use and never freed, so static initialisers and code running at exit can still
// use it. Callers hold PelkoUserLock.
ClassTable& Classes() {
  static ClassTable* table = new ClassTable;
  return *table;
}

// Folds only ASCII letters, so "Button" and "BUTTON" share a key while letters from 0x80 up must
// match exactly. The argument is a copy; the caller's string keeps its case.
std::u16string Key(std::u16string name) {
  for (auto& c : name)
    if (c < 0x80) c = (char16_t)std::toupper((int)c);
  return name;
}

// A class name argument below 0x10000 is an atom in pointer form and must not be read as a string,
// so this test comes before any use of the characters.
bool IsAtom(LPCWSTR name) { return (uintptr_t)name < 0x10000; }

}  // namespace

// Lock held.
std::shared_ptr<PelkoWindowClass> PelkoFindClassLocked(LPCWSTR name) {
  if (name == nullptr) return nullptr;
  if (IsAtom(name)) {
    for (auto& [key, cls] : Classes().byName)
      if (cls->atom == (ATOM)(uintptr_t)name) return cls;
    return nullptr;
  }
  auto it = Classes().byName.find(Key(name));
  return it == Classes().byName.end() ? nullptr : it->second;
}

extern "C" ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW) || wc->lpszClassName == nullptr ||
      IsAtom(wc->lpszClassName) || wc->lpszClassName[0] == 0 || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Held from the duplicate check to the insertion, so two threads cannot both register the same
  // name.
  std::lock_guard<std::mutex> g(PelkoUserLock());
  const std::u16string key = Key(wc->lpszClassName);
  if (Classes().byName.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<PelkoWindowClass>();
  cls->info = *wc;
  cls->name = wc->lpszClassName;
  // The caller's string may be gone after the call, so the record points at the class's own copy;
  // that string must not change while the class lives.
  cls->info.lpszClassName = cls->name.c_str();
  cls->info.lpszMenuName = nullptr;  // menus come with resources
  cls->atom = Classes().nextAtom++;
  Classes().byName[key] = cls;
  return cls->atom;
}

extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  auto cls = PelkoFindClassLocked(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (cls->windowCount > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // The argument may have been an atom, so the key comes from the name stored in the class.
  Classes().byName.erase(Key(cls->name));
  return TRUE;
}

extern "C" BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW out) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  auto cls = PelkoFindClassLocked(className);
  if (!cls || out == nullptr) {
    // A missing class is reported ahead of a null output pointer when both apply.
    SetLastError(cls ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = cls->info;
  return TRUE;
}

extern "C" BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW out) {
  WNDCLASSEXW ex{};
  if (out == nullptr || !GetClassInfoExW(instance, className, &ex)) {
    // In the other failing cases GetClassInfoExW has already set the error.
    if (out == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                   ex.hIcon, ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

namespace {

// Reads (and with `write`, replaces) the class field behind a GCL* index;
// false for an index that has none.
bool AccessClassField(WNDCLASSEXW& info, int index, ULONG_PTR* value, bool write) {
  // One body serves handles, the window procedure and the style alike, casting each through
  // ULONG_PTR. The value goes in as the new setting and comes out as the old one: with style 3
  // held and 8 passed to write, the field becomes 8 and the caller gets 3.
  auto access = [&](auto& field) {
    using T = std::remove_reference_t<decltype(field)>;
    const ULONG_PTR old = (ULONG_PTR)field;
    if (write) field = (T)*value;
    *value = old;
  };
  switch (index) {
    case GCLP_HBRBACKGROUND: access(info.hbrBackground); return true;
    case GCLP_HCURSOR: access(info.hCursor); return true;
    case GCLP_HICON: access(info.hIcon); return true;
    case GCLP_HICONSM: access(info.hIconSm); return true;
    case GCLP_HMODULE: access(info.hInstance); return true;
    case GCLP_WNDPROC: access(info.lpfnWndProc); return true;
    case GCL_STYLE: access(info.style); return true;
    case GCL_CBWNDEXTRA:
    case GCL_CBCLSEXTRA:
      if (write) return false;  // fixed once registered
      *value = (ULONG_PTR)(index == GCL_CBWNDEXTRA ? info.cbWndExtra : info.cbClsExtra);
      return true;
  }
  return false;
}

// Changes the record that the class's windows share, not one window. A return of 0 can be a real
// value as well as a failure, and success does not reset the last error.
ULONG_PTR ClassLong(HWND window, int index, ULONG_PTR value, bool write) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(window);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Writing the atom is refused: it goes on to AccessClassField, which has no case for it, and
  // ends as ERROR_INVALID_INDEX.
  if (index == GCW_ATOM && !write) return w->windowClass->atom;
  if (!AccessClassField(w->windowClass->info, index, &value, write)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return value;
}

}  // namespace

extern "C" ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) { return ClassLong(window, index, 0, false); }

extern "C" ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  return ClassLong(window, index, (ULONG_PTR)value, true);
}
