// The Reg* functions as the system's code calls them: names, sizes, errors.
#include "registry_fixture.h"

namespace {

// Keys are made through Create or the Reg* calls under test, then read back by another route: a
// second handle, another spelling, the single-byte forms or the hive file itself. The tests count
// on a registry without earlier keys; one of them, for instance, expects CLSID to be missing at
// first. Each test closes the handles it opens, and some keep one open on purpose to see what a
// delete does to it. Create reports a failure without ending the test and then returns whatever
// handle the call left, null if it wrote none.
HKEY Create(HKEY parent, const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
  return key;
}

}  // namespace

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirCase) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general");
  ASSERT_EQ(SetDword(key, u"ShowCaption", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"SHOWCAPTION", 7), ERROR_SUCCESS);  // the same value
  EXPECT_EQ(GetDword(key, u"showcaption"), 7u);
  RegCloseKey(key);

  HKEY again = nullptr;
  DWORD disposition = 0;
  // The key exists already as a parent of the one made above. A case-sensitive lookup would make a
  // second key here and report it as new.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  // Enumeration shows the case the names were created with.
  WCHAR name[64];
  DWORD chars = 64;
  ASSERT_EQ(RegEnumKeyExW(again, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, chars), u"Settings");
  HKEY general = nullptr;
  ASSERT_EQ(RegOpenKeyExW(again, u"settings\\GENERAL", 0, KEY_READ, &general), ERROR_SUCCESS);
  // The count goes in as room and comes out as length. The call above left 8, for "Settings",
  // which is too little for the 11 characters of "ShowCaption".
  chars = 64;
  DWORD type = 0;
  ASSERT_EQ(RegEnumValueW(general, 0, name, &chars, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  // The second write, spelled in capitals, replaced the data but not the name.
  EXPECT_EQ(std::u16string(name, chars), u"ShowCaption");
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  RegCloseKey(general);
  RegCloseKey(again);
}

TEST_F(RegistryTest, QueriesReportSizesInBytesAndAskForMoreRoom) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Pelko");
  ASSERT_EQ(SetString(key, u"Install_Dir", u"C:\\Pelko"), ERROR_SUCCESS);

  // A null buffer gives the size, terminator included.
  DWORD size = 0, type = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Install_Dir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // "C:\Pelko" is 8 characters, 9 with the terminator, at 2 bytes each: 18.
  EXPECT_EQ(size, 18u);

  // One byte short: ERROR_MORE_DATA with the size needed.
  WCHAR buf[16] = {};
  size = 17;
  EXPECT_EQ(RegQueryValueExW(key, u"Install_Dir", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 18u);

  size = 18;
  ASSERT_EQ(RegQueryValueExW(key, u"Install_Dir", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf), u"C:\\Pelko");

  // A buffer without a size is a caller's mistake.
  EXPECT_EQ(RegQueryValueExW(key, u"Install_Dir", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
            ERROR_INVALID_PARAMETER);

  // Enumeration follows the same rules for names (in characters) and data.
  WCHAR name[4];
  // Room for three characters and a terminator, while "Install_Dir" has 11.
  DWORD chars = 4;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // The 9 shows that the call really writes the zero for a key without subkeys.
  DWORD subKeys = 9, values = 0, longestName = 0, largest = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &longestName,
                             &largest, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 1u);
  // The name length is in characters without the terminator; the data size below is in bytes and
  // includes it.
  EXPECT_EQ(longestName, 11u);
  EXPECT_EQ(largest, 18u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, FailuresGiveTheWindowsErrorCodes) {
  HKEY writable = Create(HKEY_CURRENT_USER, u"Software\\Pelko\\CHANNEL\\CH0");
  ASSERT_EQ(SetString(writable, u"SName", u"NHK"), ERROR_SUCCESS);
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_READ, &readOnly), ERROR_SUCCESS);

  // Starts as a non-null value, so the null check below proves that a failed open clears the
  // result.
  HKEY out = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(GetString(writable, u"BName"), "<error 2>");  // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(SetDword(readOnly, u"MaxCH", 1), ERROR_ACCESS_DENIED);
  // The value does not exist, yet the answer is not ERROR_FILE_NOT_FOUND: the handle's rights are
  // checked before the name is looked up.
  EXPECT_EQ(RegDeleteValueW(readOnly, u"MaxCH"), ERROR_ACCESS_DENIED);
  // "New" does not exist, so this call would have to create it, and a handle opened with KEY_READ
  // does not give that right.
  EXPECT_EQ(RegCreateKeyExW(readOnly, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
            ERROR_ACCESS_DENIED);
  // Opening an existing key through a read-only parent is no creation.
  ASSERT_EQ(RegCreateKeyExW(readOnly, u"CHANNEL", 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr), ERROR_SUCCESS);
  RegCloseKey(out);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Pelko\\CHANNEL"), ERROR_ACCESS_DENIED);  // has subkeys
  EXPECT_EQ(RegDeleteValueW(writable, u"Missing"), ERROR_FILE_NOT_FOUND);
  // The doubled backslash leaves an empty name in the middle of the path, which is refused rather
  // than skipped.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out,
                            nullptr),
            ERROR_BAD_PATHNAME);

  WCHAR name[32];
  DWORD chars = 32;
  // CHANNEL is the only subkey, at index 0, so index 1 is already past the end.
  EXPECT_EQ(RegEnumKeyExW(readOnly, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // A key deleted under an open handle.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Pelko\\CHANNEL\\CH0"), ERROR_SUCCESS);
  // The handle outlives its key: it is still recognised, hence ERROR_KEY_DELETED and not
  // ERROR_INVALID_HANDLE, and it still has to be closed.
  EXPECT_EQ(SetString(writable, u"SName", u"NHK"), ERROR_KEY_DELETED);

  ASSERT_EQ(RegCloseKey(writable), ERROR_SUCCESS);
  // After the first close the handle is no longer known, so both a second close and a read through
  // it fail.
  EXPECT_EQ(RegCloseKey(writable), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetString(writable, u"SName"), "<error 6>");  // ERROR_INVALID_HANDLE
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // predefined keys stay usable
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ClassesRootIsMachineSoftwareClasses) {
  HKEY out = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);

  HKEY server = Create(HKEY_CLASSES_ROOT, u"CLSID\\{E846201A-5A69-4622-8F49-C6582B89C744}\\InprocServer32");
  ASSERT_EQ(SetString(server, u"ThreadingModel", u"Both"), ERROR_SUCCESS);
  RegCloseKey(server);

  // The same key by its machine path and in another case; finding it shows that both roots lead to
  // one place and not to two copies.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SOFTWARE\\classes\\clsid\\{e846201a-5a69-4622-8f49-c6582b89c744}\\InprocServer32", 0,
                          KEY_READ, &out),
            ERROR_SUCCESS);
  EXPECT_EQ(GetString(out, u"ThreadingModel"), "Both");
  RegCloseKey(out);
  // The file keeps the case used at creation, not that of the later open. The closing bracket is
  // left out of the search, so the header of the InprocServer32 key below matches as well.
  EXPECT_NE(ReadWholeFile(HiveFile("machine.reg"))
                .find("[HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\{E846201A-5A69-4622-8F49-C6582B89C744}"),
            std::string::npos);
}

TEST_F(RegistryTest, SubkeysEnumerateInNameOrderAndDeleteLeavesTheRest) {
  HKEY channel = Create(HKEY_CURRENT_USER, u"Software\\Pelko\\CHANNEL");
  // Made out of order and in mixed case, so that neither creation order nor a plain comparison of
  // character codes gives the expected list.
  for (const char16_t* name : {u"CH2", u"ch0", u"CH1"}) RegCloseKey(Create(channel, name));
  ASSERT_EQ(RegDeleteKeyW(channel, u"CH1"), ERROR_SUCCESS);
  std::vector<std::u16string> names;
  WCHAR name[16];
  for (DWORD i = 0;; ++i) {
    // Set anew in each round, because the call overwrites it with the length of the name it
    // returned.
    DWORD chars = 16;
    LONG error = RegEnumKeyExW(channel, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(error, ERROR_SUCCESS);
    names.emplace_back(name, chars);
  }
  // Case is ignored in the ordering: by character code "CH2" would come before "ch0". With CH1
  // gone the indexes close up, so the loop meets no gap.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ch0", u"CH2"}));
  RegCloseKey(channel);
}

TEST_F(RegistryTest, SingleByteFormsConvertNamesAndStrings) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Pelko", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char text[] = "C:\\rec";
  // The size is in single bytes and includes the terminator: 6 + 1 = 7.
  ASSERT_EQ(RegSetValueExA(key, "rec_folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  DWORD n = 42;
  // Only string data is converted between the two forms; the four bytes of a number must arrive
  // unchanged, as the wide read of 42 below shows.
  ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4), ERROR_SUCCESS);
  RegCloseKey(key);

  // The wide side sees UTF-16 with its terminator.
  HKEY wide = Create(HKEY_CURRENT_USER, u"Software\\Pelko", KEY_READ);
  EXPECT_EQ(GetString(wide, u"REC_FOLDER"), "C:\\rec");
  EXPECT_EQ(GetDword(wide, u"count"), 42u);
  RegCloseKey(wide);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Pelko", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  DWORD size = 0, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "rec_folder", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);  // single-byte size, terminator included
  char buf[256];
  // Too small on purpose: the call must fail and replace the 3 with the full 7.
  size = 3;
  EXPECT_EQ(RegQueryValueExA(key, "rec_folder", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 7u);
  // The size has to be raised to the buffer's real room again, since the failed call left 7 in it.
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExA(key, "rec_folder", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "C:\\rec");
  EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, SingleByteTextIsInTheAnsiCodePage) {
  // Shift_JIS "録画" as a key name and as string data.
  const char name[] = "\x98\x5e\x89\xe6";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // Two characters of two bytes each and the terminator make 5 bytes. Reading each byte as a
  // character of its own would store four characters instead of two.
  ASSERT_EQ(RegSetValueExA(key, "folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name),
            ERROR_SUCCESS);
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyExA(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  EXPECT_EQ(GetString(key, u"folder"), "録画");
  // The key made under the single-byte name opens under its UTF-16 name, so key names go through
  // the same conversion as data.
  ASSERT_EQ(RegOpenKeyExW(key, u"録画", 0, KEY_READ, &sub), ERROR_SUCCESS);
  RegCloseKey(sub);

  char buf[16];
  DWORD size = sizeof buf;
  ASSERT_EQ(RegQueryValueExA(key, "folder", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  // Back in the code page the size is 5 again, not the 6 bytes that two UTF-16 characters and a
  // terminator take.
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(buf, name);
  RegCloseKey(key);
}

// RegSetKeyValueW makes what is missing of its subkey; RegDeleteTreeW takes a
// subkey with everything below it, or with no subkey the key's contents.
TEST_F(RegistryTest, KeyValuesAreSetThroughSubkeysAndTreesDeletedWhole) {
  const DWORD one = 1;
  // None of Vendor, Filter and General exists yet; one call makes all three and sets the value in
  // the last.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Vendor\\Filter\\General", u"Load", REG_DWORD, &one, 4),
            ERROR_SUCCESS);
  HKEY vendor = Create(HKEY_CURRENT_USER, u"Software\\Vendor");
  HKEY general = nullptr;
  ASSERT_EQ(RegOpenKeyExW(vendor, u"Filter\\General", 0, KEY_READ, &general), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(general, u"Load"), 1u);
  // An empty subkey name means the key of the handle. The size is 4 bytes: one character and the
  // terminator.
  ASSERT_EQ(RegSetKeyValueW(vendor, u"", u"Own", REG_SZ, u"x", 4), ERROR_SUCCESS);  // the key itself
  EXPECT_EQ(GetString(vendor, u"Own"), "x");
  RegCloseKey(Create(vendor, u"Filter\\Other"));
  RegCloseKey(Create(vendor, u"Sibling"));

  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vendor", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  // A null subkey also means the key itself, so here the handle's missing right to set values
  // counts.
  EXPECT_EQ(RegSetKeyValueW(readOnly, nullptr, u"Own", REG_SZ, u"y", 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetKeyValueW(readOnly, u"New", u"Load", REG_DWORD, &one, 4), ERROR_ACCESS_DENIED);
  // The subkey exists and is reached by name, so the read-only parent handle does not stand in the
  // way of the write.
  EXPECT_EQ(RegSetKeyValueW(readOnly, u"Filter\\General", u"Load", REG_DWORD, &one, 4), ERROR_SUCCESS)
      << "an existing subkey is no creation";
  EXPECT_EQ(RegSetKeyValueW(readOnly, u"Filter\\\\General", u"Load", REG_DWORD, &one, 4), ERROR_BAD_PATHNAME);
  // A null pointer with a size of 4 promises data that is not there, which gives an error and not
  // an empty value.
  EXPECT_EQ(RegSetKeyValueW(vendor, u"Filter", u"Load", REG_DWORD, nullptr, 4), ERROR_NOACCESS);
  EXPECT_EQ(RegDeleteTreeW(readOnly, nullptr), ERROR_ACCESS_DENIED);

  // The name is matched without regard to case, and the subkeys General and Other go with it,
  // although RegDeleteKeyW refuses a key that has subkeys.
  ASSERT_EQ(RegDeleteTreeW(vendor, u"FILTER"), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(general, u"Load"), 0xFFFFFFFFu) << "the open handle's key is gone";
  HKEY out = nullptr;
  EXPECT_EQ(RegOpenKeyExW(vendor, u"Filter", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTreeW(vendor, u"Filter"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(vendor, u"Sibling", 0, KEY_READ, &out), ERROR_SUCCESS);
  RegCloseKey(out);

  // Without a subkey name only the contents go, here Sibling and the value Own. The key itself
  // stays, so the handle can still be queried below.
  ASSERT_EQ(RegDeleteTreeW(vendor, nullptr), ERROR_SUCCESS);
  // Both start at 9, so the zeros below must come from the call.
  DWORD subkeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKeyW(vendor, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(RegDeleteTreeW(reinterpret_cast<HKEY>(0x1234), u"x"), ERROR_INVALID_HANDLE);
  RegCloseKey(general);
  RegCloseKey(readOnly);
  RegCloseKey(vendor);
}

// Without the right to write the machine's hive nothing is made there.
TEST_F(RegistryTest, AReadOnlyHiveTakesNoKeyValue) {
  const DWORD one = 1;
  ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, u"Software\\Vendor", u"Mode", REG_DWORD, &one, 4), ERROR_SUCCESS);
  // Takes the write permission from the hive file itself, so the refusals below come from the file
  // and not from the rights of a handle.
  ASSERT_EQ(chmod(HiveFile("machine.reg").c_str(), 0444), 0);
  const std::string before = ReadWholeFile(HiveFile("machine.reg"));
  const DWORD two = 2;
  // Covers three kinds of change: making a new subkey, overwriting an existing value and deleting
  // a tree.
  EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Settings", u"Mode", REG_DWORD, &two, 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, u"Software\\Vendor", u"Mode", REG_DWORD, &two, 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Vendor"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadWholeFile(HiveFile("machine.reg")), before);
  HKEY out = nullptr;
  // The unchanged file is not enough: the refused calls must leave no trace in what the Reg*
  // functions report either, neither a new key nor the value 2.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Settings", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vendor", 0, KEY_READ, &out), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(out, u"Mode"), 1u);
  RegCloseKey(out);
  // Gives the owner write permission back once the checks are done.
  chmod(HiveFile("machine.reg").c_str(), 0600);
}
