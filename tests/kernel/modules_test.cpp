// Modules: Windows names resolved in the program folder, reference counts,
// and one table of named objects for every module of the process.
#include <gtest/gtest.h>

#include <string>

#include "paths/pathmap.h"
#include "windows.h"

namespace {

// GetProcAddress returns an untyped pointer, so these signatures must match the module's exports
// exactly. The casts below would hide a mismatch until the call.
typedef HANDLE (*OpenSharedEventFn)();
typedef const char* (*ModuleNameFn)();

}  // namespace

TEST(Modules, NamedEventIsSharedByTwoLoadedModules) {
  HMODULE a = LoadLibraryW(u"KernelTestA.dll");
  HMODULE b = LoadLibraryW(u"KernelTestB.ax");
  ASSERT_NE(a, nullptr) << GetLastError();
  ASSERT_NE(b, nullptr) << GetLastError();
  // Both modules are built from one source, so distinct handles show that two images were loaded
  // and not one counted twice.
  EXPECT_NE(a, b);
  auto openA = reinterpret_cast<OpenSharedEventFn>(GetProcAddress(a, "OpenSharedEvent"));
  auto openB = reinterpret_cast<OpenSharedEventFn>(GetProcAddress(b, "OpenSharedEvent"));
  ASSERT_NE(openA, nullptr);
  ASSERT_NE(openB, nullptr);
  EXPECT_STREQ(reinterpret_cast<ModuleNameFn>(GetProcAddress(a, "ModuleName"))(), "A");
  EXPECT_STREQ(reinterpret_cast<ModuleNameFn>(GetProcAddress(b, "ModuleName"))(), "B");

  HANDLE inA = openA();
  // Both creates succeed, so only the last error tells a new event from an opened one. It must be
  // read before another call can change it.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE inB = openB();
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  ASSERT_NE(inA, nullptr);
  ASSERT_NE(inB, nullptr);
  SetEvent(inA);
  EXPECT_EQ(WaitForSingleObject(inB, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(inA, 0), (DWORD)WAIT_TIMEOUT);  // auto-reset: taken once
  CloseHandle(inA);
  CloseHandle(inB);

  EXPECT_EQ(GetProcAddress(a, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
}

TEST(Modules, ReferenceCountsAndFileNames) {
  HMODULE first = LoadLibraryW(u"KernelTestA.dll");
  HMODULE second = LoadLibraryW(u"KernelTestA.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(GetModuleHandleW(u"KernelTestA.dll"), first);
  WCHAR path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(first, path, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::string native = PelkoToNativePath(path);
  // The suffix, slash included, is 15 characters: a module asked for as .dll is a .so on disk.
  EXPECT_EQ(native.substr(native.size() - 15), "/KernelTestA.so");
  // Four units hold three characters and the terminator, and a truncated call returns the buffer
  // size, not the length copied.
  EXPECT_EQ(GetModuleFileNameW(first, path, 4), 4u);  // truncated
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(path[3], 0);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetModuleHandleW(u"KernelTestA.dll"), nullptr);  // one load remains
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(GetModuleHandleW(u"KernelTestA.dll"), nullptr);
  // Both loads gave the same handle, so after two frees its count is used up and a third must be
  // refused.
  EXPECT_FALSE(FreeLibrary(second));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

  // A null module stands for the running program itself.
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  EXPECT_NE(PelkoToNativePath(path).find("test_kernel"), std::string::npos);
}

TEST(Modules, UnknownNamesFailWithoutCrashing) {
  for (const char16_t* name : {u"NoSuchModule.dll", u"C:\\no\\such\\folder\\x.ax", u"", u"Darv_Missing.dll"}) {
    // Cleared each round, so that an error left by the previous name cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_NE(GetLastError(), 0u);
  }
  EXPECT_EQ(LoadLibraryW(u"NoSuchModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA("NoSuchModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "x"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}
