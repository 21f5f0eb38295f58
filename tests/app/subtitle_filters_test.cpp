// Other makers' subtitle filters are switched off around a graph build and
// left exactly as they were found.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MenuWndSettings.h"
#include "lists_test_support.h"

using namespace app_test;
using foundation_test::ReadBytes;

namespace {

struct FilterValue {
  HKEY root;
  const WCHAR* key;
  const WCHAR* value;
};

// The order matters: kOffValues is matched by index, and the tests count on the first three
// entries being the user's and the last one the machine's.
const FilterValue kFilters[] = {
    {HKEY_CURRENT_USER, u"Software\\SubtitleFilterA\\General", u"LoadLevel"},
    {HKEY_CURRENT_USER, u"Software\\SubtitleFilterB\\General", u"LoadLevel"},
    {HKEY_CURRENT_USER, u"Software\\GNU\\DecoderFilterC\\default", u"isSubtitles"},
    {HKEY_LOCAL_MACHINE, u"Software\\DecoderFilterD\\Settings", u"LoadMode"},
};
// What each filter must read while it is switched off, so kFilters[2] is off at 0 and kFilters[3]
// at 1.
const DWORD kOffValues[] = {2, 2, 0, 1};

// The value, or -1 when it is absent, or -2 when its key is.
long long Read(const FilterValue& f) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(f.root, f.key, 0, KEY_READ, &key) != ERROR_SUCCESS) return -2;
  DWORD value = 0, size = sizeof value;
  const LSTATUS status = RegQueryValueExW(key, f.value, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? (long long)value : -1;
}

// Creates the key when it is absent, which makes the filter count as installed. A failed ASSERT_EQ
// leaves only this function, not the test that called it.
void Write(const FilterValue& f, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(f.root, f.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExW(key, f.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// Each filter's key and its parents below Software, deepest first.
void RemoveAll() {
  for (const FilterValue& f : kFilters) {
    CString path(f.key);
    // For Software\GNU\DecoderFilterC\default this deletes that key, then
    // Software\GNU\DecoderFilterC, then Software\GNU, and stops at Software, which has no
    // backslash left. A key that still has subkeys is not deleted, so the children must go first.
    while (path.Find(u'\\') >= 0) {  // never Software itself
      RegDeleteKeyW(f.root, path);
      path = path.Left(path.ReverseFind(u'\\'));
    }
  }
}

// The folder of the registry's hive files, user.reg and machine.reg. XDG_CONFIG_HOME must be set,
// since a std::string cannot be made from a null pointer.
std::string RegistryFolder() { return std::string(getenv("XDG_CONFIG_HOME")) + "/pelko/"; }

// Each test starts with the switching turned on and no filter installed. The keys are removed
// before as well as after, so that leftovers of a run that stopped midway do not pass for
// installed filters.
class OtherFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    App().WriteProfileInt(u"Settings\\caption", u"external_filter", 1);
    RemoveAll();
  }
  void TearDown() override { RemoveAll(); }
};

TEST_F(OtherFilters, NotInstalledFiltersAreOffDuringTheBuildAndGoneAfter) {
  CMenuWndSettings window;
  window.SetOtherSubtitleFilters(0);
  for (size_t i = 0; i < std::size(kFilters); ++i) EXPECT_EQ(Read(kFilters[i]), kOffValues[i]) << i;
  window.SetOtherSubtitleFilters(1);
  for (const FilterValue& f : kFilters) EXPECT_EQ(Read(f), -2) << "no key the switch-off made is left";
  // Read looks only at the full key, so the parent made on the way to it is checked separately.
  HKEY gnu = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\GNU", 0, KEY_READ, &gnu), ERROR_SUCCESS);
}

TEST_F(OtherFilters, InstalledFiltersGetTheirOwnValuesBack) {
  // Each value differs from the off value at the same index (5 and 2, 0 and 2, 1 and 0, 3 and 1),
  // so a missed switch-off or restore shows up.
  const DWORD values[] = {5, 0, 1, 3};
  for (size_t i = 0; i < std::size(kFilters); ++i) Write(kFilters[i], values[i]);
  // An installed filter's key without the value gets no value after the build.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kFilters[1].key, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegDeleteValueW(key, kFilters[1].value);
  RegCloseKey(key);
  CMenuWndSettings window;
  // The second round checks that the same window object can switch off and restore again with the
  // same result.
  for (int build = 0; build < 2; ++build) {
    window.SetOtherSubtitleFilters(0);
    for (size_t i = 0; i < std::size(kFilters); ++i) EXPECT_EQ(Read(kFilters[i]), kOffValues[i]) << i;
    window.SetOtherSubtitleFilters(1);
    EXPECT_EQ(Read(kFilters[0]), 5);
    // The key was there without its value, so -1 is expected here, not the -2 of a missing key.
    EXPECT_EQ(Read(kFilters[1]), -1);
    EXPECT_EQ(Read(kFilters[2]), 1);
    EXPECT_EQ(Read(kFilters[3]), 3);
  }
}

TEST_F(OtherFilters, SwitchedOffInTheSettingsTouchesNothing) {
  App().WriteProfileInt(u"Settings\\caption", u"external_filter", 0);
  // With this filter installed, a switch-off would turn the 5 into 2 and so change the user's hive
  // file.
  Write(kFilters[0], 5);
  // Whole files are compared, so a change to some other key would be noticed too.
  const std::string user = ReadBytes(RegistryFolder() + "user.reg");
  const std::string machine = ReadBytes(RegistryFolder() + "machine.reg");
  CMenuWndSettings window;
  window.SetOtherSubtitleFilters(0);
  window.SetOtherSubtitleFilters(1);
  EXPECT_EQ(ReadBytes(RegistryFolder() + "user.reg"), user);
  EXPECT_EQ(ReadBytes(RegistryFolder() + "machine.reg"), machine);
}

}  // namespace

namespace {

// A user without rights to the machine's settings: its hive file is read-only.
TEST_F(OtherFilters, WithoutRightsToTheMachineTheUserFiltersAreStillHandled) {
  // Must come before the chmod, as the key cannot be created once the hive file is read-only.
  Write(kFilters[3], 7);
  const std::string machine = RegistryFolder() + "machine.reg";
  ASSERT_EQ(chmod(machine.c_str(), 0444), 0);
  HKEY key = nullptr;
  // Confirms that the read-only file really does refuse write access, without which the checks
  // below would prove nothing.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFilters[3].key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFilters[3].key, 0, KEY_READ, &key), ERROR_SUCCESS) << "reading still works";
  RegCloseKey(key);

  CMenuWndSettings window;
  window.SetOtherSubtitleFilters(0);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Read(kFilters[i]), kOffValues[i]) << i;
  // The machine's filter keeps its 7 through both calls, while the three user filters are switched
  // off and then removed again.
  EXPECT_EQ(Read(kFilters[3]), 7);
  window.SetOtherSubtitleFilters(1);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Read(kFilters[i]), -2) << i;
  EXPECT_EQ(Read(kFilters[3]), 7);
  // Makes the hive writable again so that TearDown can remove the machine's key.
  chmod(machine.c_str(), 0600);
}

}  // namespace
