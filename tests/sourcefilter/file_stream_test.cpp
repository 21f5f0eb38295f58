// The stream in file mode: positions count from after the 400-byte header
// area, reads at the end count only bytes read, and recordings beyond 2 and
// 4 GiB read at their true offsets.
#include <fcntl.h>
#include <unistd.h>

#include "TunerSourceStream.h"
#include "source_fixture.h"

using namespace sf_test;

namespace {

// The byte at file offset `o`: it depends on the high bits too, so a read at
// an offset cut to 32 bits finds other bytes.
BYTE PatternAt(uint64_t o) { return BYTE(o ^ (o >> 9) ^ (o >> 17) ^ (o >> 25) ^ (o >> 33) ^ 0x5A); }

// A file of `size` bytes, holes except the pattern in the `stretches` ([begin, end) offsets).
void WriteSparse(const std::string& path, uint64_t size, const std::vector<std::pair<uint64_t, uint64_t>>& stretches) {
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
  for (const auto& [begin, end] : stretches) {
    std::vector<BYTE> bytes(end - begin);
    for (uint64_t o = begin; o < end; ++o) bytes[o - begin] = PatternAt(o);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), off_t(begin)), ssize_t(bytes.size()));
  }
  close(fd);
}

HANDLE OpenForReading(const std::u16string& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TEST(FileStream, ReadsAfterTheHeaderAreaAndCountsOnlyBytesRead) {
  const std::u16string path = ScratchPath("five.ksv");
  const uint64_t fileSize = 400 + 5 * kPacket;
  WriteSparse(Native(path), fileSize, {{0, fileSize}});
  HANDLE file = OpenForReading(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CTunerSourceStream stream;
  stream.Open(nullptr, 0, file, LONGLONG(fileSize), TUNER_SOURCE_FILE, 0);
  LONGLONG available = 0;
  EXPECT_EQ(stream.Size(&available), 5 * kPacket);
  EXPECT_EQ(available, 5 * kPacket);
  EXPECT_EQ(stream.Alignment(), 1u);

  const struct {
    LONGLONG position;
    DWORD length;
    HRESULT result;
    DWORD count;
  } cases[] = {
      {0, 188, S_OK, 188},
      {100, 188, S_OK, 188},           // unaligned: file bytes 500 to 687
      {4 * 188, 2068, S_OK, 188},      // the last packet only
      {5 * 188 - 100, 188, S_OK, 100}, // unaligned at the end: what is there
      {5 * 188, 188, S_OK, 0},
      {0, 2069, E_FAIL, 0},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> out(c.length, 0xEE);
    DWORD count = 0;
    ASSERT_EQ(stream.SetPointer(c.position), S_OK);
    EXPECT_EQ(stream.Read(out.data(), c.length, FALSE, &count), c.result) << c.position << "+" << c.length;
    EXPECT_EQ(count, c.count) << c.position << "+" << c.length;
    for (DWORD i = 0; i < count; ++i)
      ASSERT_EQ(out[i], PatternAt(400 + uint64_t(c.position) + i)) << c.position << "+" << c.length << " at " << i;
  }
  stream.Close();
  CloseHandle(file);
}

TEST_F(SourceFilterTest, RecordingLargerThanFourGibibytesReadsRightAtItsEnd) {
  const std::u16string path = ScratchPath("large.ksv");
  const uint64_t packets = (5ull << 30) / kPacket;
  const uint64_t fileSize = 400 + packets * kPacket;
  const uint64_t twoGiB = 1ull << 31, fourGiB = 1ull << 32;
  WriteSparse(Native(path), fileSize,
              {{twoGiB - 4096, twoGiB + 4096}, {fourGiB - 4096, fourGiB + 4096}, {fileSize - 8192, fileSize}});
  {
    SourceGraph player;
    ASSERT_EQ(player.Tuner()->SetSource(TUNER_SOURCE_FILE, 0), S_OK);
    IFileSourceFilter* file = nullptr;
    ASSERT_EQ(player.Filter()->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_EQ(file->Load(path.c_str(), nullptr), S_OK);
    file->Release();
    ASSERT_TRUE(player.Connect());
    LONGLONG total = 0, available = 0;
    ASSERT_EQ(player.Reader()->Length(&total, &available), S_OK);
    EXPECT_EQ(total, LONGLONG(packets * kPacket));

    // Stream positions around 2 GiB, 4 GiB and the end (file offset = position + 400).
    const LONGLONG positions[] = {LONGLONG(twoGiB) - 1000, LONGLONG(fourGiB) - 1000, total - kRead};
    for (LONGLONG position : positions) {
      std::vector<BYTE> out(kRead);
      ASSERT_EQ(player.Reader()->SyncRead(position, kRead, out.data()), S_OK) << position;
      for (LONG i = 0; i < kRead; ++i)
        ASSERT_EQ(out[size_t(i)], PatternAt(uint64_t(position) + 400 + uint64_t(i))) << position << " at " << i;
    }
    // A read over the end stops at it.
    std::vector<BYTE> tail(kRead);
    EXPECT_EQ(player.Reader()->SyncRead(total - 100, kRead, tail.data()), S_FALSE);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(tail[size_t(i)], PatternAt(uint64_t(total) - 100 + 400 + uint64_t(i)));
  }
  unlink(Native(path).c_str());
}
