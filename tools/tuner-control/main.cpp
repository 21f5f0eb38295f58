// PelkoTunerControl present|absent|plug|unplug|status
//   plug, unplug      change presence and announce it: running processes send
//                     WM_DEVICECHANGE to their registered windows
//   present, absent   change presence quietly (what the next open sees)
//   status            print "present" or "absent"
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "device/tuner_control.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: PelkoTunerControl present|absent|plug|unplug|status\n");
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "status") == 0) {
    std::printf("%s\n", PelkoTunerIsPresent() ? "present" : "absent");
    return 0;
  }
  struct Change {
    const char* name;
    bool present;
    bool announce;
  };
  static const Change kChanges[] = {
      {"present", true, false}, {"absent", false, false}, {"plug", true, true}, {"unplug", false, true}};
  for (const Change& change : kChanges) {
    if (std::strcmp(command, change.name) != 0) continue;
    if (!PelkoTunerSetPresence(change.present, change.announce)) {
      std::fprintf(stderr, "PelkoTunerControl: cannot write the tuner state (error %u)\n", GetLastError());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "PelkoTunerControl: unknown command \"%s\"\n", command);
  return 2;
}
