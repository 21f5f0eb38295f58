// Version resources read from built modules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/unicode.h"
#include "paths/pathmap.h"
#include "windows.h"

namespace {

// Reads the block the way the player's module-version helper does.
struct VersionBlock {
  // VerQueryValueW hands out pointers into this buffer, so the block must outlive the results and
  // must not be resized while they are in use.
  std::vector<BYTE> data;
  bool Load(const char16_t* path) {
    // A non-zero start shows that the call itself sets the handle to zero.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) return false;
    data.resize(size);
    return GetFileVersionInfoW(path, 0, size, data.data()) != FALSE;
  }
  std::u16string String(const char16_t* query) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), query, &value, &length)) return u"<none>";
    // The reported length counts characters including the terminator: 9 for the eight characters
    // of 2.3.40.5.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)).size() + 1, length);
    return static_cast<const char16_t*>(value);
  }
};

}  // namespace

TEST(Version, FixedInfoStringsAndTranslationFromAModule) {
  const std::u16string path = PelkoFromNativePath(PelkoProgramFolder() + "/KernelTestA.so");
  VersionBlock block;
  ASSERT_TRUE(block.Load(path.c_str())) << GetLastError();

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Two 16-bit numbers share a DWORD, high word first: 0x0002 and 0x0003 give 2.3, and 0x0028 and
  // 0x0005 below give 40.5. Together they match the ProductVersion string 2.3.40.5.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020003u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00280005u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020003u);
  EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_DLL);

  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data.data(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation),
                             &length));
  // Four bytes are one language and code page pair. Written as hex, language first, its words form
  // the table name 041104b0 used in the queries below.
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(LOWORD(*translation), 0x0411);
  EXPECT_EQ(HIWORD(*translation), 0x04b0);

  EXPECT_EQ(block.String(u"\\StringFileInfo\\041104b0\\ProductVersion"), u"2.3.40.5");
  // The code page here is 04e4, not the 04b0 of the translation, and the query must still find the
  // description.
  EXPECT_EQ(block.String(u"\\StringFileInfo\\041104e4\\FileDescription"), u"Kernel test module");
  EXPECT_EQ(block.String(u"\\StringFileInfo\\041104b0\\CompanyName"), u"DARVOLT");
  EXPECT_EQ(block.String(u"\\StringFileInfo\\041104b0\\NoSuchKey"), u"<none>");
  // The path leaves out the language table, so it finds nothing although the key exists inside a
  // table.
  EXPECT_EQ(block.String(u"\\StringFileInfo\\ProductVersion"), u"<none>");
}

TEST(Version, FilesWithoutAResourceFail) {
  DWORD handle = 0;
  EXPECT_EQ(GetFileVersionInfoSizeW(PelkoFromNativePath(PelkoProgramFolder() + "/libKernelTestB.so").c_str(), &handle),
            0u);
  // A file that exists but has no version resource reports a different error from a missing file,
  // so callers can tell the two apart.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\no\\such\\file.dll", &handle), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // A text file is no ELF file.
  EXPECT_EQ(GetFileVersionInfoSizeW(PelkoFromNativePath("/proc/self/status").c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
  // Eight bytes cannot hold the block, as the VS_FIXEDFILEINFO structure alone takes 52.
  std::vector<BYTE> small(8);
  EXPECT_FALSE(GetFileVersionInfoW(PelkoFromNativePath(PelkoProgramFolder() + "/KernelTestA.so").c_str(), 0, 8,
                                   small.data()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

#ifdef PELKO_HAVE_TUNER_LIBRARY
TEST(Version, TheTunerLibraryCarriesItsResource) {
  VersionBlock block;
  ASSERT_TRUE(block.Load(u"Darv_1Seg.dll")) << GetLastError();
  EXPECT_EQ(block.String(u"\\StringFileInfo\\041104b0\\FileDescription"), u"DARVOLT 1-Seg tuner library");
  EXPECT_EQ(block.String(u"\\StringFileInfo\\041104b0\\FileVersion"), u"1.0.0.1");
}
#endif
