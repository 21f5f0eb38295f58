// What the registry folder may hold: only this user's own files, and no
// temporary file left by a writer that was killed.
#include <glob.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "registry_fixture.h"

namespace {

// A pattern that matches nothing makes glob return an error, so the list stays empty. A folder
// that cannot be read ends the same way, and an empty result does not tell the two apart.
std::vector<std::string> Glob(const std::string& pattern) {
  glob_t found{};
  std::vector<std::string> names;
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) names.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
  globfree(&found);
  return names;
}

const char kPlanted[] =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Pelko]\n"
    "\"Planted\"=\"by someone else\"\n";

}  // namespace

TEST_F(RegistryTest, AFolderSomeoneElseCouldWriteIsRefusedWithAMessage) {
  struct Row {
    // __LINE__ names the row in a failure and also names its config folder, so each row has to
    // start on a line of its own to get a fresh folder.
    int line;
    const char* what;
    std::function<void(const std::string& config)> make;  // makes <config>/pelko
    bool onlyAsRoot = false;  // only root can give a folder away to anyone
  } rows[] = {
      {__LINE__, "writable by everyone",
       [this](const std::string& config) {
         ReplaceFile(config + "/pelko/user.reg", kPlanted);
         // chmod sets exactly these bits whatever the umask is, and it has to follow the file,
         // because the row loop makes only the config folder and not pelko inside it.
         chmod((config + "/pelko").c_str(), 0777);
       }},
      {__LINE__, "writable by a group of other users",
       [this](const std::string& config) {
         ReplaceFile(config + "/pelko/user.reg", kPlanted);
         // The owner argument -1 leaves the owner as it is. Only the group changes, so the refusal
         // has to come from the group's write permission.
         EXPECT_EQ(chown((config + "/pelko").c_str(), -1, 65534), 0);
         chmod((config + "/pelko").c_str(), 0770);
       },
       true},
      {__LINE__, "a link to a folder elsewhere",
       [this](const std::string& config) {
         ReplaceFile(config + "/elsewhere/user.reg", kPlanted);
         symlink((config + "/elsewhere").c_str(), (config + "/pelko").c_str());
       }},
      {__LINE__, "in a folder everyone can write",
       [this](const std::string& config) {
         ReplaceFile(config + "/pelko/user.reg", kPlanted);
         // Here pelko itself keeps its normal mode. Whoever can write the parent could still
         // rename pelko away and put another folder in its place.
         chmod(config.c_str(), 0777);
       }},
      {__LINE__, "a file in the folder's place",
       [](const std::string& config) { std::ofstream(config + "/pelko") << kPlanted; }},
      {__LINE__, "owned by another user",
       [this](const std::string& config) {
         ReplaceFile(config + "/pelko/user.reg", kPlanted);
         EXPECT_EQ(chown((config + "/pelko").c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
    // Without root, the two rows that call chown are passed over silently, and the other four
    // still run.
    if (row.onlyAsRoot && geteuid() != 0) continue;
    const std::string config = dir_ + "/row" + std::to_string(row.line);
    mkdir(config.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    row.make(config);

    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_ACCESS_DENIED);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("the registry folder " + config + "/pelko is not used"), std::string::npos) << report;
    // The second search starts one past the first hit. If there was no hit, npos + 1 wraps to 0
    // and the search again finds nothing, so a missing message fails only the check above.
    EXPECT_EQ(report.find("is not used", report.find("is not used") + 1), std::string::npos)
        << "said more than once:\n" << report;
  }
}

TEST_F(RegistryTest, AKilledSaveLeavesNoLastingTempFile) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // A hive large enough that a save takes a moment.
  for (int i = 0; i < 150; ++i) {
    std::u16string name = PelkoUtf8ToUtf16("value" + std::to_string(i));
    ASSERT_EQ(SetString(key, name.c_str(), std::u16string(300, u'x')), ERROR_SUCCESS);
  }

  // Writers killed at some point of their loop of saves.
  for (int kill = 0; kill < 6; ++kill) {
    // The child inherits the open key and saves in an endless loop, so it cannot fall through into
    // the rest of the test. Only the signal ends it.
    pid_t writer = fork();
    if (writer == 0) {
      for (DWORD i = 0;; ++i) SetDword(key, u"busy", i);
    }
    // The waits run 20, 35, 50, 65, 80 and 95 ms, so that the kills fall at different points of a
    // save.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * kill));
    ::kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
  }
  // And one that surely died inside a save.
  pid_t gone = fork();
  // _exit skips the exit handlers and stream flushing that the child copied from the test process.
  // Once it is reaped, its process id belongs to no running writer, which is what the file name
  // below needs.
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::ofstream(HiveFile("user.reg.tmp-") + std::to_string(gone)) << "half a hive";

  // This save comes from a living process after all the others are dead, and it has to clear what
  // they left before the folder is listed.
  ASSERT_EQ(SetDword(key, u"after", 1), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Glob(HiveFile("user.reg.tmp-*")), std::vector<std::string>{});
}
