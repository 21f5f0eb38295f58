// Cost of time-shift per second of television: 270 packet records written
// into a new segment (with the old one's rest cleared) and read back in the
// splitter's reads of 2068 bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "TimeShiftRing.h"

namespace {

constexpr int kPacketsPerSecond = 270;
constexpr int kRead = 2068;

void BM_TimeShiftOneSecondWrittenAndRead(benchmark::State& state) {
  FILE* file = tmpfile();
  TimeShiftRing ring;
  ring.Start(1);
  std::vector<BYTE> packet(188, 0x47);
  std::vector<BYTE> out(kRead);
  int second = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPacketsPerSecond; ++i) ring.Write(file, packet.data(), int(packet.size()), true, second);
    second = (second + 1) % 60;
    while (ring.Unread() >= kRead) ring.Read(file, out.data(), kRead);
  }
  state.SetItemsProcessed(state.iterations() * kPacketsPerSecond);
  fclose(file);
}
BENCHMARK(BM_TimeShiftOneSecondWrittenAndRead)->Unit(benchmark::kMicrosecond);

}  // namespace
