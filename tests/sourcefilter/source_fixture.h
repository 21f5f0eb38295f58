// Shared set-up of the source filter tests: the server registered with
// regsvr32 once per program, the simulated tuner on the sample broadcast, a
// graph holding the filter (created by class id) and a pull sink, and the
// broadcast's own packets to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <streams.h>

#include "Darv_1Seg.h"
#include "ITunerSource.h"
#include "device/tuner_control.h"
#include "device/ts_loop.h"
#include "kernel/clock.h"
#include "testpullsink.h"

namespace sf_test {

// UHF 27 (level 85) and UHF 25 (level 70) carry stations; UHF 13 is empty.
constexpr int kStationKHz = 557143;
constexpr int kSecondStationKHz = 545143;
constexpr int kEmptyKHz = 473143;
constexpr int kPacket = 188;
constexpr LONG kRead = 2068;

inline int Pid(const BYTE* p) { return ((p[1] & 0x1F) << 8) | p[2]; }

// A scratch path in the test's home folder, in the layer's form.
inline std::u16string ScratchPath(const std::string& name) {
  const std::string native = std::string(std::getenv("HOME")) + "/" + name;
  return std::u16string(native.begin(), native.end());
}
inline std::string Native(const std::u16string& path) { return std::string(path.begin(), path.end()); }
std::vector<BYTE> ReadWholeFile(const std::string& path);
// Runs a shell command; what it wrote, its wait status in `status`.
std::string RunCommand(const std::string& command, int* status);

// The filter in a graph, its output connected to a pull sink.
class SourceGraph {
 public:
  SourceGraph();
  ~SourceGraph();
  bool Ok() const { return reader_ != nullptr; }

  IBaseFilter* Filter() { return filter_; }
  ITunerSource* Tuner() { return tuner_; }
  IAsyncReader* Reader() { return reader_; }
  IMediaEventEx* Events() { return events_; }
  // Connects the output pin to the sink (after Load for a file source).
  bool Connect();

  // Reads `bytes` of live stream in reads of 2068 from the position reached,
  // waiting while there is nothing yet; false when the tuner went away or
  // `realMsLimit` passed.
  bool ReadLive(size_t bytes, std::vector<BYTE>& into, uint64_t realMsLimit = 60000);
  LONGLONG Position() const { return position_; }

  // Waits for an event of `code`; its parameters go to `param1`/`param2`.
  bool WaitForEvent(long code, DWORD msTimeout, LONG_PTR* param1 = nullptr, LONG_PTR* param2 = nullptr);

 private:
  IGraphBuilder* graph_ = nullptr;
  IMediaEventEx* events_ = nullptr;
  IBaseFilter* filter_ = nullptr;
  ITunerSource* tuner_ = nullptr;
  CTestPullSink* sink_ = nullptr;
  IAsyncReader* reader_ = nullptr;
  LONGLONG position_ = 0;
};

// Where the packets read line up with the broadcast of a channel (UHF 27
// unless another file of the sample broadcast is named).
class Broadcast {
 public:
  explicit Broadcast(const std::string& file = "uhf27.ts");
  // The index in the endless broadcast of `packets[0]`, or -1 when the
  // first packets match nowhere near the air time.
  int64_t Locate(const std::vector<BYTE>& packets) const;
  // How many packets from `first` on equal the broadcast from `index` on
  // (tables that tell the time compared by their headers only).
  size_t Matching(const std::vector<BYTE>& packets, size_t first, int64_t index) const;
  // How long before now packet `index` went on air.
  int64_t BehindTheAirNs(int64_t index) const;

 private:
  PelkoTsLoop loop_;
};

class SourceFilterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
};

}  // namespace sf_test
