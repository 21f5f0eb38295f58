#include "device/call_log.h"

#include <mutex>

namespace {

// A long run would grow the log without end; it keeps the most recent calls only.
constexpr size_t kMostKept = 100000;

struct CallLog {
  std::mutex lock;
  std::vector<PelkoTunerCall> calls;
};

CallLog& Log() {
  static CallLog& log = *new CallLog();
  return log;
}

}  // namespace

void PelkoTunerLogCall(PelkoTunerCall call) {
  CallLog& log = Log();
  std::lock_guard<std::mutex> g(log.lock);
  if (log.calls.size() >= kMostKept) log.calls.erase(log.calls.begin(), log.calls.begin() + kMostKept / 2);
  log.calls.push_back(std::move(call));
}

std::vector<PelkoTunerCall> PelkoTunerCallLog() {
  CallLog& log = Log();
  std::lock_guard<std::mutex> g(log.lock);
  return log.calls;
}

void PelkoTunerClearCallLog() {
  CallLog& log = Log();
  std::lock_guard<std::mutex> g(log.lock);
  log.calls.clear();
}
