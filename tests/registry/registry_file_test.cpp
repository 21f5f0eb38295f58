// The hive files: their REGEDIT5 text, other processes' writes, damage.
#include <glob.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "paths/pathmap.h"
#include "registry_fixture.h"

namespace {

// A failed create is only recorded by EXPECT, so the caller gets nullptr and the test goes on. The
// caller closes the handle. RegCreateKeyExW makes the missing keys along the path too.
HKEY Create(HKEY parent, const char16_t* path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  return key;
}

// One value as RegSetValueExW takes it: data holds the raw bytes, with a string's terminator only
// where the row spells it out.
struct RawValue {
  const char16_t* name;
  DWORD type;
  std::vector<BYTE> data;
};

// Copies the code units in the machine's own byte order and adds no terminator: u"A" gives 41 00
// on a little-endian machine. Callers that want a terminator pass it inside the text.
std::vector<BYTE> Utf16Bytes(std::u16string_view text) {
  std::vector<BYTE> bytes(text.size() * 2);
  std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

// Values whose text form has to carry every byte back.
std::vector<RawValue> AwkwardValues() {
  // The explicit lengths keep the embedded and final NULs, which a plain literal would lose at the
  // first one: "one\0two\0\0" is 3+1+3+1+1 = 9 units. Unterminated and OddSize are REG_SZ data
  // that is no proper string: two bytes without a terminator, and three bytes, which is not a
  // whole number of UTF-16 units.
  return {
      {u"List", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"one\0two\0\0", 9))},
      {u"Blob", REG_BINARY, {0x00, 0xFF, 0x10, 0x80}},
      {u"Empty", REG_BINARY, {}},
      {u"Nothing", REG_NONE, {}},
      {u"Path", REG_EXPAND_SZ, Utf16Bytes(std::u16string(u"%TEMP%\\x\0", 9))},
      {u"Quoted \"name\"", REG_SZ, Utf16Bytes(std::u16string(u"a\\b \"c\"\r\nd 録画\0", 14))},
      {u"", REG_SZ, Utf16Bytes(std::u16string(u"default\0", 8))},
      {u"Unterminated", REG_SZ, {0x41, 0x00}},
      {u"OddSize", REG_SZ, {0x41, 0x00, 0x00}},
      {u"Number", REG_DWORD, {0x0a, 0x00, 0x00, 0x00}},
      {u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
}

// True only if type, size and every byte agree. A value over 256 bytes does not fit the buffer, so
// the query fails and the answer is false.
bool SameValue(HKEY key, const RawValue& expected) {
  BYTE buf[256];
  DWORD size = sizeof buf, type = 0;
  if (RegQueryValueExW(key, expected.name, nullptr, &type, buf, &size) != ERROR_SUCCESS) return false;
  return type == expected.type && std::vector<BYTE>(buf, buf + size) == expected.data;
}

// Gives an empty list both when nothing matches and when glob fails. The names are copied into
// strings before globfree releases glob's own array.
std::vector<std::string> Glob(const std::string& pattern) {
  glob_t found{};
  std::vector<std::string> names;
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) names.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
  globfree(&found);
  return names;
}

}  // namespace

// Checks the same values twice, first as text in the file and then as bytes read by another
// program, so that a wrong line which this process alone could read back does not pass.
TEST_F(RegistryTest, EveryKindOfValueRoundTripsThroughTheFile) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Pelko\\Kinds");
  for (const auto& value : AwkwardValues()) {
    ASSERT_EQ(RegSetValueExW(key, value.name, 0, value.type, value.data.data(), value.data.size()), ERROR_SUCCESS);
  }
  RegCloseKey(key);

  std::string text = ReadWholeFile(HiveFile("user.reg"));
  // rfind with position 0 can match only at the start, so this is a prefix test that does not
  // search the rest of the file.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  // Most entries end in \n, which pins the end of the line as well; the Path entry checks just its
  // first four bytes, "%T" in UTF-16. Unterminated must appear as hex(1), because the quoted form
  // stands for a terminated string. OddSize is not looked for here and is checked only through the
  // dump below.
  for (const char* line : {"[HKEY_CURRENT_USER\\Software\\Pelko\\Kinds]\n",
                           "\"List\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\n",
                           "\"Blob\"=hex:00,ff,10,80\n", "\"Empty\"=hex:\n", "\"Nothing\"=hex(0):\n",
                           "\"Path\"=hex(2):25,00,54,00", "\"Quoted \\\"name\\\"\"=\"a\\\\b \\\"c\\\"\\r\\nd 録画\"\n",
                           "@=\"default\"\n", "\"Unterminated\"=hex(1):41,00\n", "\"Number\"=dword:0000000a\n",
                           "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }

  // A new process knows only the file.
  std::string expected;
  // Builds the text DumpKey should return, in the order the values were set, so the comparison
  // covers their order too. The default value has an empty name, and its line starts with "|1|".
  for (const auto& value : AwkwardValues()) {
    expected += PelkoUtf16ToUtf8(value.name) + "|" + std::to_string(value.type) + "|";
    // High half of the byte first, then the low half: 0x0a becomes "0a".
    for (BYTE b : value.data) expected += "0123456789abcdef"[b >> 4], expected += "0123456789abcdef"[b & 15];
    expected += "\n";
  }
  EXPECT_EQ(DumpKey("HKCU", "Software\\Pelko\\Kinds"), expected);
}

TEST_F(RegistryTest, ReadsAFileWrittenByHandAndSeesItReplaced) {
  // This handle is opened before the file is replaced and stays open across it, so the reads
  // further down show that an open key follows the new contents.
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Pelko");
  ASSERT_EQ(SetString(key, u"Install_Dir", u"old"), ERROR_SUCCESS);

  // Gathers forms that a hand-written file may have: a byte order mark, CRLF, a comment, blanks
  // around "=", a dword of fewer than eight digits, hex data continued after a backslash, and a
  // "[-" section that deletes a key.
  ReplaceFile(HiveFile("user.reg"),
              "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
              "\r\n"
              "; written by hand\r\n"
              "[HKEY_CURRENT_USER\\Software\\Pelko]\r\n"
              "\"Install_Dir\"=\"C:\\\\Program Files\\\\Pelko\"\r\n"
              "\"MaxCH\" = dword:1f\r\n"
              "\"Blob\"=hex:01,02,\\\r\n"
              "  03,04\r\n"
              "[HKEY_CURRENT_USER\\Software\\Gone]\r\n"
              "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n");

  // The open handle reads the new file.
  EXPECT_EQ(GetString(key, u"Install_Dir"), "C:\\Program Files\\Pelko");
  // The short dword:1f is read as hexadecimal: 16 + 15 = 31.
  EXPECT_EQ(GetDword(key, u"MaxCH"), 31u);
  EXPECT_TRUE(SameValue(key, {u"Blob", REG_BINARY, {1, 2, 3, 4}}));
  HKEY gone = nullptr;
  // The file first creates Gone and then deletes it, so sections must take effect in file order.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Gone", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // No copy set aside means that none of these forms counted as damage.
  EXPECT_TRUE(Glob(HiveFile("user.reg.damaged-*")).empty());
}

TEST_F(RegistryTest, ReadsARegeditExportInUtf16) {
  std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Pelko\\Settings\\general]\r\n"
      u"\"rec_folder\"=\"C:\\\\録画フォルダ\\\\\"\r\n";
  // FF FE is the UTF-16 little-endian byte order mark. The text is then appended as it lies in
  // memory, which agrees with the mark on a little-endian machine.
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  ReplaceFile(HiveFile("user.reg"), bytes);

  HKEY key = nullptr;
  // No key was created beforehand: the folder comes from ReplaceFile and the key from the file
  // alone.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(GetString(key, u"rec_folder"), "C:\\録画フォルダ\\");
  RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedFileLoadsWhatItCanIsKeptAsideAndReported) {
  const std::string damaged =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Pelko]\n"
      "\"Install_Dir\"=\"C:\\\\Pelko\"\n"
      "garbage that is no registry line\n"
      "\"Broken\"=dword:xyz\n"
      "\"Unclosed\"=\"text\n"
      "\"region\"=dword:ffffffff\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n"
      "\"Stray\"=\"value of a key outside this hive\"\n"
      "[HKEY_CURRENT_USER\\Software\\Pelko\\CHANNEL]\n"
      "\"MaxCH\"=dword:00000002\n"
      "\x01\x02\xff\n";
  ReplaceFile(HiveFile("user.reg"), damaged);

  // Capturing has to start before the open, since that call loads the replaced file and reports on
  // it.
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_READ, &key), ERROR_SUCCESS);
  std::string report = testing::internal::GetCapturedStderr();

  EXPECT_EQ(GetString(key, u"Install_Dir"), "C:\\Pelko");
  EXPECT_EQ(GetDword(key, u"region"), 0xFFFFFFFFu);
  // Error 2 is ERROR_FILE_NOT_FOUND: a value that cannot be read is left out, not stored as empty
  // or zero.
  EXPECT_EQ(GetString(key, u"Broken"), "<error 2>");
  HKEY channel = nullptr;
  // CHANNEL comes after the foreign section, so its loading shows that skipping ends at the next
  // section of this hive.
  ASSERT_EQ(RegOpenKeyExW(key, u"CHANNEL", 0, KEY_READ, &channel), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(channel, u"MaxCH"), 2u);
  RegCloseKey(channel);
  RegCloseKey(key);

  // The damaged file is kept as it was, and every skipped line is named.
  auto copies = Glob(HiveFile("user.reg.damaged-*"));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadWholeFile(copies[0]), damaged);
  EXPECT_NE(report.find(copies[0]), std::string::npos) << report;
  for (const char* line : {"line 5 ", "line 6 ", "line 7 ", "line 9 ", "line 10 ", "line 13 "}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << " missing in\n" << report;
  }
  EXPECT_EQ(report.find("line 4 "), std::string::npos) << report;

  // What loaded is written back, so the damage is reported once, not by every process.
  EXPECT_EQ(ReadWholeFile(HiveFile("user.reg")).find("garbage"), std::string::npos);
  std::string err;
  // The new process must find the loaded value, type 1 being REG_SZ, with nothing on its error
  // stream.
  EXPECT_NE(DumpKey("HKCU", "Software\\Pelko", &err).find("Install_Dir|1|"), std::string::npos);
  EXPECT_EQ(err, "");
  // Still one copy after the second process has read the hive.
  EXPECT_EQ(Glob(HiveFile("user.reg.damaged-*")).size(), 1u);
}

// A file cut inside its last line (a full disk, a copy stopped half way):
// the cut value would read as another ("dword:00" as 0), so it is damage like
// garbage, kept aside, and handed to the program to tell its user.
TEST_F(RegistryTest, AFileCutInsideALineIsDamageKeptAsideAndHandedToTheProgram) {
  // Empties the list of damage this process may still hold from earlier tests; otherwise the count
  // of one further down could include theirs.
  PelkoTakeRegistryDamage();
  const std::string cut =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Pelko\\Settings\\general]\n"
      "\"LastChannel\"=dword:00000005\n"
      "\"LastMenu\"=dword:00";
  ReplaceFile(HiveFile("user.reg"), cut);

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetDword(key, u"LastChannel"), 5u);
  // Queried directly because GetDword turns an error into its fallback value, while here the error
  // code itself matters: the cut value must be absent, not 0.
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"LastMenu", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  auto copies = Glob(HiveFile("user.reg.damaged-*"));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadWholeFile(copies[0]), cut);
  EXPECT_NE(report.find("line 5 "), std::string::npos) << report;
  const std::vector<PelkoRegistryDamage> damage = PelkoTakeRegistryDamage();
  ASSERT_EQ(damage.size(), 1u);
  // The damage record holds paths in the form the program uses, so both are converted to native
  // ones before they are compared.
  EXPECT_EQ(PelkoToNativePath(damage[0].file.c_str()), HiveFile("user.reg"));
  EXPECT_EQ(PelkoToNativePath(damage[0].keptAs.c_str()), copies[0]);
  EXPECT_EQ(damage[0].lines, 1u);
  // Taking the list also empties it, so a second call finds nothing.
  EXPECT_TRUE(PelkoTakeRegistryDamage().empty()) << "handed over once";

  // A whole file written back ends its lines, and reads without damage.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_READ, &key), ERROR_SUCCESS);
  // Opening the key again must add no damage, which shows that the file as it now stands is read
  // as whole.
  RegCloseKey(key);
  EXPECT_TRUE(PelkoTakeRegistryDamage().empty());
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 150;
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Pelko\\Shared");
  RegCloseKey(key);

  // Both start together on a pipe, then write their own values as fast as they can.
  int go[2];
  // Made before the fork, so that parent and child hold the same pipe.
  ASSERT_EQ(pipe(go), 0);
  // Runs in both processes, each with its own prefix so that their value names never collide: a0
  // to a149 and b0 to b149. It opens its own key after the start signal and gives false on the
  // first failed call.
  auto writer = [go](const char16_t* prefix) {
    char byte;
    // Blocks until a byte arrives. Each writer takes just one, so the two bytes the parent sends
    // release both.
    if (read(go[0], &byte, 1) != 1) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Shared", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      return false;
    for (int i = 0; i < kWrites; ++i) {
      std::u16string name = prefix + PelkoUtf8ToUtf16(std::to_string(i));
      if (SetDword(key, name.c_str(), i) != ERROR_SUCCESS) return false;
      // Each also rewrites one value they share, so they contend on the same key.
      if (SetString(key, u"last", name) != ERROR_SUCCESS) return false;
    }
    RegCloseKey(key);
    return true;
  };
  // True if this process can see the writes of both. It is meaningful only after both writers have
  // finished.
  auto sawEverything = [] {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Shared", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    bool all = true;
    for (const char16_t* prefix : {u"a", u"b"}) {
      for (int i = 0; i < kWrites; ++i) {
        std::u16string name = prefix + PelkoUtf8ToUtf16(std::to_string(i));
        // GetDword stands before "&& all", so every value is read even after a mismatch. A missing
        // value gives the fallback 0xFFFFFFFF, which equals no i here.
        all = GetDword(key, name.c_str()) == static_cast<DWORD>(i) && all;
      }
    }
    DWORD values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    // 2 * 150 numbered values and the shared "last" make 301; one more or one less means a stray
    // or a lost value.
    return all && values == 2 * kWrites + 1;
  };

  int done[2];
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    bool ok = writer(u"b");
    // Wait until the parent has finished too, then check its values arrived here.
    char byte;
    // The wait comes first and the writer's own result last, so the child waits for the parent
    // even when its writes failed. The parent sends this byte only after its own writer has
    // returned.
    ok = read(done[0], &byte, 1) == 1 && sawEverything() && ok;
    // The result travels as the exit status, and _exit keeps the child from running on into the
    // rest of the test program.
    _exit(ok ? 0 : 1);
  }
  // Sent only after the fork, so that neither writer gets a head start while the other process is
  // still being made.
  ASSERT_EQ(write(go[1], "xx", 2), 2);  // one byte for each writer
  EXPECT_TRUE(writer(u"a"));
  // The child may still be writing: this process checks after it has ended.
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  // Once the child has ended, its writes are complete, and the check in this process can expect
  // all of them.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child lost values or failed to write";
  EXPECT_TRUE(sawEverything());
  for (int fd : {go[0], go[1], done[0], done[1]}) close(fd);
}

TEST_F(RegistryTest, ThreadsOfOneProcessLoseNothingEither) {
  constexpr int kThreads = 4, kWrites = 25;
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Pelko\\Threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The threads share one key handle. t is captured by value because the loop changes it while
    // threads are already running.
    threads.emplace_back([key, t] {
      for (int i = 0; i < kWrites; ++i) {
        // The underscore keeps thread and count apart, as in "t2_7", so no two threads write the
        // same name.
        std::u16string name = PelkoUtf8ToUtf16("t" + std::to_string(t) + "_" + std::to_string(i));
        EXPECT_EQ(SetDword(key, name.c_str(), i), ERROR_SUCCESS);
      }
    });
  }
  // All threads must have ended before the handle they use is closed.
  for (auto& thread : threads) thread.join();
  RegCloseKey(key);

  // Counted by a fresh process, from the file.
  std::string dump = DumpKey("HKCU", "Software\\Pelko\\Threads");
  // The dump has one line for each value, so 4 * 25 = 100 newlines are expected.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), kThreads * kWrites) << dump;
}

TEST_F(RegistryTest, KeyAndValueNamesThatAPlainLineCannotCarryRoundTrip) {
  // Each name serves as a key name and as the name of the one value inside that key. Written out
  // plainly, the second would close its section line and add a value and another section. The lone
  // surrogates have no valid UTF-8 form, while the last name holds a proper pair.
  const std::u16string kNames[] = {
      u"two\nlines",
      u"x]\n\"Injected\"=dword:1\n[y",
      u"carriage\rreturn",
      std::u16string(u"lone ") + char16_t(0xD800) + u" high",
      std::u16string(u"lone ") + char16_t(0xDC00) + u" low",
      u"pair \U0001F4FA kept",
  };
  HKEY names = Create(HKEY_CURRENT_USER, u"Software\\Pelko\\Names");
  for (const auto& name : kNames) {
    HKEY key = Create(names, name.c_str());
    ASSERT_EQ(SetString(key, name.c_str(), u"set"), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  RegCloseKey(names);

  // No line of the file is one nobody wrote.
  const std::string text = ReadWholeFile(HiveFile("user.reg"));
  // The newline in front matters: the words may well stand inside an escaped name, but must not
  // begin a line.
  EXPECT_EQ(text.find("\n\"Injected\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\n[y"), std::string::npos) << text;

  // Loaded afresh from the file, every name comes back as it was.
  testing::internal::CaptureStderr();
  // The same text is put back as a new file, so that this process has to load it and cannot answer
  // from the keys it already holds.
  ReplaceFile(HiveFile("user.reg"), text);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Names", 0, KEY_READ, &names), ERROR_SUCCESS);
  std::vector<std::u16string> found;
  WCHAR name[64];
  for (DWORD i = 0;; ++i) {
    // Set anew in each round: the call takes the buffer's size in it and returns the name's length
    // there, without the terminator.
    DWORD chars = 64;
    if (RegEnumKeyExW(names, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    found.emplace_back(name, chars);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(names, found.back().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    // One value for each key: a name that broke into lines of its own would show up as an extra
    // value or as a missing one.
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(GetString(key, found.back().c_str()), "set");
    RegCloseKey(key);
  }
  RegCloseKey(names);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<std::u16string> expected(std::begin(kNames), std::end(kNames));
  // Both lists are sorted because the order of enumeration is not what is tested here.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);

  // A process that starts now reads the same.
  std::string err;
  // The name contains two newlines, so this single value spans three lines of the dump. The hex is
  // "set" with its terminator: 73 00, 65 00, 74 00, 00 00.
  EXPECT_EQ(DumpKey("HKCU", "Software\\Pelko\\Names\\x]\n\"Injected\"=dword:1\n[y", &err),
            "x]\n\"Injected\"=dword:1\n[y|1|7300650074000000\n");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(Glob(HiveFile("user.reg.damaged-*")).empty());
}

TEST_F(RegistryTest, BytesThatAreNotTextAreDamageKeptAsideAndReported) {
  // Puts the little-endian mark before the text. The tail is added as raw bytes, which lets a row
  // end in half a code unit.
  auto utf16 = [](std::u16string_view text, std::string tail = "") {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return bytes + tail;
  };
  const std::u16string kHead =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Pelko]\r\n\"Good\"=\"kept\"\r\n";
  // line names the row in messages and gives it a folder of its own. damagedLine is the line of
  // the hive file that the report has to name.
  struct Row {
    int line;
    const char* what;
    std::string file;
    int damagedLine;
  } rows[] = {
      {__LINE__, "Latin-1 in UTF-8",
       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Pelko]\n\"Good\"=\"kept\"\n"
       "\"Folder\"=\"C:\\\\caf\xE9\"\n",
       5},
      {__LINE__, "overlong UTF-8",
       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Pelko]\n\"Good\"=\"kept\"\n"
       "\"Folder\"=\"\xC0\xAF\"\n",
       5},
      {__LINE__, "UTF-8 of a surrogate",
       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Pelko]\n\"Good\"=\"kept\"\n"
       "\"Folder\"=\"\xED\xA0\x80\"\n",
       5},
      {__LINE__, "lone surrogate in UTF-16", utf16(kHead + u"\"Folder\"=\"a" + char16_t(0xD800) + u"b\"\r\n"), 5},
      {__LINE__, "odd byte after UTF-16", utf16(kHead + u"\"Folder\"=\"x\"\r\n", "\x41"), 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
    // A fresh folder for each row keeps the copies set aside for one row from being counted in the
    // next.
    const std::string folder = dir_ + "/row" + std::to_string(row.line);
    // ReplaceFile makes only the direct parent, the pelko folder, so the folder above it has to
    // exist first.
    mkdir(folder.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::string hive = folder + "/pelko/user.reg";
    ReplaceFile(hive, row.file);

    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetString(key, u"Good"), "kept");
    if (row.damagedLine == 5) {
      EXPECT_EQ(GetString(key, u"Folder"), "<error 2>");  // not a guess with U+FFFD
    }
    EXPECT_NE(report.find("line " + std::to_string(row.damagedLine) + " "), std::string::npos) << report;

    // The user's bytes are kept as they were, and a later write loses nothing.
    ASSERT_EQ(SetString(key, u"Later", u"write"), ERROR_SUCCESS);
    RegCloseKey(key);
    auto copies = Glob(hive + ".damaged-*");
    // Counted after the write, so the copy must have outlived it and the write must not have made
    // a second one.
    ASSERT_EQ(copies.size(), 1u) << report;
    EXPECT_EQ(ReadWholeFile(copies[0]), row.file);
    EXPECT_NE(report.find(copies[0]), std::string::npos) << report;
  }
}

TEST_F(RegistryTest, TheReportOfAHugeGarbageFileIsShortAndPrintable) {
  // 50 MB of random bytes, lines of every length among them.
  std::string garbage = "Windows Registry Editor Version 5.00\n";
  garbage.reserve(50u << 20);
  // A fixed start gives the same bytes on every run, so a failure can be repeated.
  uint64_t state = 0x9E3779B97F4A7C15u;
  while (garbage.size() < (50u << 20)) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Takes the top eight bits: in a generator of this kind, modulo 2^64, the low bits repeat
    // after short periods.
    garbage.push_back(static_cast<char>(state >> 56));
  }
  // The leading newline ends whatever line the random bytes left open, so that the section header
  // starts a line of its own.
  garbage += "\n[HKEY_CURRENT_USER\\Software\\Pelko]\n\"After\"=dword:00000001\n";
  ReplaceFile(HiveFile("user.reg"), garbage);

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_READ, &key), ERROR_SUCCESS);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetDword(key, u"After"), 1u);
  RegCloseKey(key);

  // The bound holds however many lines are bad; those not listed are summed up as "more line(s)".
  EXPECT_LT(report.size(), 8000u) << report.substr(0, 8000);
  EXPECT_NE(report.find("more line(s)"), std::string::npos) << report.substr(0, 8000);
  const bool printable = std::all_of(report.begin(), report.end(), [](char c) {
    // char may be signed, and a byte such as 0xE9 would then be negative and fall below 0x20.
    // Bytes from 0x80 up are allowed, and only control characters and DEL are refused.
    const unsigned char b = static_cast<unsigned char>(c);
    return b == '\n' || (b >= 0x20 && b != 0x7F);
  });
  EXPECT_TRUE(printable);
  auto copies = Glob(HiveFile("user.reg.damaged-*"));
  ASSERT_EQ(copies.size(), 1u);
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both 50 MB strings on a mismatch.
  EXPECT_TRUE(ReadWholeFile(copies[0]) == garbage);
}

namespace {

// What tells one hive file from its replacement.
struct FileStamp {
  // A file system may give a freed inode number to the next file, so the number alone could miss a
  // replacement; the time is compared as well.
  ino_t ino = 0;
  long long mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// A missing file leaves st zeroed and gives the same stamp as a default FileStamp. The time is
// joined into nanoseconds: 2 s and 5 ns become 2000000005.
FileStamp Stamp(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

}  // namespace

// Every call that changes the keys has replaced the file with the change in
// it when it returns; a call that changes nothing leaves the file as it was.
TEST_F(RegistryTest, AChangeIsInTheFileWhenTheCallReturnsAndNoChangeLeavesItAlone) {
  HKEY pelko = Create(HKEY_CURRENT_USER, u"Software\\Pelko");
  ASSERT_EQ(SetDword(pelko, u"Level", 2), ERROR_SUCCESS);
  const DWORD two = 2, three = 3;
  struct Row {
    int line;
    std::function<LONG()> call;
    LONG result;
    bool replaced;
    const char* inFile;     // a line the file holds afterwards
    const char* notInFile;  // one it no longer holds
  };
  // The rows run in order on one hive, and each starts from what the earlier ones left. LEVEL
  // finds Level and leaves its spelling alone. The same four bytes under another type count as a
  // change, but an equal value set through RegSetKeyValueW does not. The failed deletes must leave
  // the file untouched.
  const Row rows[] = {
      {__LINE__, [&] { return SetDword(pelko, u"Level", 2); }, ERROR_SUCCESS, false, "\"Level\"=dword:00000002", nullptr},
      {__LINE__, [&] { return SetDword(pelko, u"LEVEL", 2); }, ERROR_SUCCESS, false, "\"Level\"=dword:00000002", nullptr},
      {__LINE__, [&] { return RegSetValueExW(pelko, u"Level", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&two), 4); },
       ERROR_SUCCESS, true, "\"Level\"=hex:02,00,00,00", "dword:00000002"},
      {__LINE__, [&] { return SetDword(pelko, u"Level", 3); }, ERROR_SUCCESS, true, "\"Level\"=dword:00000003", "hex:02"},
      {__LINE__, [&] { return RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Other\\General", u"Load", REG_DWORD, &two, 4); },
       ERROR_SUCCESS, true, "[HKEY_CURRENT_USER\\Software\\Other\\General]\n\"Load\"=dword:00000002", nullptr},
      {__LINE__, [&] { return RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Other\\General", u"Load", REG_DWORD, &two, 4); },
       ERROR_SUCCESS, false, "\"Load\"=dword:00000002", nullptr},
      {__LINE__, [&] { return RegSetKeyValueW(pelko, nullptr, u"Level", REG_DWORD, &three, 4); }, ERROR_SUCCESS, false,
       "\"Level\"=dword:00000003", nullptr},
      {__LINE__, [&] {
         // Software\Other already exists, made as the parent of General by an earlier row, so this
         // create only opens it and has nothing to write.
         HKEY key = nullptr;
         LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
         RegCloseKey(key);
         return error;
       }, ERROR_SUCCESS, false, "[HKEY_CURRENT_USER\\Software\\Other]", nullptr},
      {__LINE__, [&] { return RegDeleteValueW(pelko, u"Missing"); }, ERROR_FILE_NOT_FOUND, false, nullptr, nullptr},
      {__LINE__, [&] { return RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Missing"); }, ERROR_FILE_NOT_FOUND, false,
       nullptr, nullptr},
      {__LINE__, [&] { return RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Other"); }, ERROR_SUCCESS, true, nullptr,
       "Software\\Other"},
  };
  const std::string file = HiveFile("user.reg");
  for (const Row& r : rows) {
    // Taken right before the call, so a difference afterwards belongs to this row alone.
    const FileStamp before = Stamp(file);
    EXPECT_EQ(r.call(), r.result) << "row at line " << r.line;
    EXPECT_EQ(Stamp(file) != before, r.replaced) << "row at line " << r.line;
    const std::string text = ReadWholeFile(file);
    // A null here or in notInFile means that the row makes no claim about the text.
    if (r.inFile) {
      EXPECT_NE(text.find(r.inFile), std::string::npos) << "row at line " << r.line << "\n" << text;
    }
    if (r.notInFile) {
      EXPECT_EQ(text.find(r.notInFile), std::string::npos) << "row at line " << r.line << "\n" << text;
    }
  }
  RegCloseKey(pelko);
  // The level is 3 as little-endian bytes, and type 4 is REG_DWORD.
  EXPECT_EQ(DumpKey("HKCU", "Software\\Pelko"), "Level|4|03000000\n");
}

// A change reaches the disk lazily, as in Windows: other processes read it at
// once, the sync comes within a second (or at RegFlushKey or exit). Until then
// the last synced file stays linked beside the hive, and a hive file that a
// system crash left empty or zero-filled is read from there.
TEST_F(RegistryTest, ASyncComesLaterAndAFileTornBeforeItLoadsTheLastSyncedOne) {
  const std::string file = HiveFile("user.reg"), last = file + ".last";
  HKEY pelko = Create(HKEY_CURRENT_USER, u"Software\\Pelko");
  ASSERT_EQ(SetDword(pelko, u"Level", 1), ERROR_SUCCESS);
  // Gives a known synced state with Level 1, which the torn files further down must fall back to.
  ASSERT_EQ(RegFlushKey(pelko), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(last));
  const std::string synced = ReadWholeFile(file);

  // A process that changes a value and is killed before its sync: the crash.
  int saved[2];
  ASSERT_EQ(pipe(saved), 0);
  pid_t child = fork();
  if (child == 0) {
    // The byte tells the parent that the change has been made; pause then holds the child until it
    // is killed. SIGKILL cannot be caught, so no exit handler gets to sync.
    if (SetDword(pelko, u"Level", 2) == ERROR_SUCCESS && write(saved[1], "x", 1) == 1) pause();
    _exit(1);
  }
  char byte = 0;
  // Waiting for the byte makes sure that the kill comes after the change and not before it.
  ASSERT_EQ(read(saved[0], &byte, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  for (int fd : saved) close(fd);
  // The change of the killed process is visible to a new one although it was not synced, while the
  // copy beside the hive still has Level 1.
  EXPECT_EQ(DumpKey("HKCU", "Software\\Pelko"), "Level|4|02000000\n");
  EXPECT_EQ(ReadWholeFile(last), synced);

  const std::string unsynced = ReadWholeFile(file);
  struct Row {
    int line;
    std::string torn;
  };
  const Row rows[] = {
      {__LINE__, ""},                                   // the size never reached the disk
      {__LINE__, std::string(unsynced.size(), '\0')},  // the size did, the pages did not
  };
  for (const Row& r : rows) {
    // Truncates and rewrites the file in place, unlike ReplaceFile, which renames a new one over
    // it. The copy beside it stays as it was.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << r.torn;
    EXPECT_EQ(DumpKey("HKCU", "Software\\Pelko"), "Level|4|01000000\n") << "row at line " << r.line;
    // The handle opened before the damage must go back to the synced value too, not only a new
    // process.
    EXPECT_EQ(GetDword(pelko, u"Level"), 1u) << "row at line " << r.line;
  }
  // The next change writes the hive whole again; RegFlushKey syncs it, made
  // by whichever process, and drops the old copy.
  ASSERT_EQ(SetDword(pelko, u"Other", 3), ERROR_SUCCESS);
  ASSERT_EQ(RegFlushKey(pelko), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(last));
  // Level is 1, not 2: the new value was added to the state that was recovered, and the killed
  // process's change is gone.
  EXPECT_EQ(DumpKey("HKCU", "Software\\Pelko"), "Level|4|01000000\nOther|4|03000000\n");

  // Without RegFlushKey the sync comes by itself.
  ASSERT_EQ(SetDword(pelko, u"Other", 4), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(last));
  // Polls up to 100 times 50 ms, which is 5 s, and stops as soon as the copy is gone.
  for (int i = 0; i < 100 && std::filesystem::exists(last); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(last)) << "no sync within 5 s";

  // A process that exits straight after a change syncs it.
  child = fork();
  // exit runs the exit handlers, which _exit would skip. The copy must be gone once the child has
  // ended, without a RegFlushKey.
  if (child == 0) exit(SetDword(pelko, u"Other", 5) == ERROR_SUCCESS ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(last));
  EXPECT_EQ(GetDword(pelko, u"Other"), 5u);
  RegCloseKey(pelko);
}
