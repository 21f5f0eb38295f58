// A time-shift ring whose file was damaged between writing and reading: the
// input's first bytes choose the writes and reads, the rest is scribbled
// over the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "TimeShiftRing.h"
#include "crt/wstdio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  FILE* file = tmpfile();
  if (file == nullptr) return 0;
  TimeShiftRing ring;
  ring.Start(1);
  const int records = 1 + data[0] % 40;
  std::vector<BYTE> packet(188);
  for (int i = 0; i < records; ++i) {
    packet.assign(188, BYTE(i));
    const int length = 1 + (data[1] + i * 37) % 188;
    ring.Write(file, packet.data(), length, (data[2] >> (i % 8)) & 1, (i / 5) % 60);
  }
  // The damage: the rest of the input over the first segments.
  const int64_t at = TimeShiftRing::kFirstSegment * TimeShiftRing::kSegmentBytes + data[3] * 7;
  _fseeki64(file, at, SEEK_SET);
  fwrite(data + 4, 1, size - 4, file);
  std::vector<BYTE> out(2068);
  for (int reads = 0; reads < 64 && ring.Unread() > 0; ++reads) {
    const int64_t want = 1 + (reads * 131 + data[3]) % 2068;
    if (!ring.Read(file, out.data(), want < ring.Unread() ? want : ring.Unread())) break;
  }
  fclose(file);
  return 0;
}
