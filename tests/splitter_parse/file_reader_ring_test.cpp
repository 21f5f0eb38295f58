/*
 * Exercises CFileAsyncReader and CFacketQueue on real files. The reader tests cover bounds,
 * growth, reopening after a bad handle and 64-bit positions. The ring tests first put a folder
 * into the registry, then add packets made by Timed and read them back by position. Add holds back
 * the newest packet, so a record becomes readable when a later packet pushes it out; the expected
 * counts and sizes rest on that delay.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "packet/facket_queue.h"
#include "parse/file_async_reader.h"
#include "registry/registry.h"
#include "test_support.h"

namespace {

std::u16string WindowsPath(const std::string& native) {
  std::u16string out = u"C:";
  for (char c : native) out.push_back(c == '/' ? u'\\' : char16_t(c));
  return out;
}

// Holds one reference for its lifetime and leaves deletion to the reader's own count. Don't copy
// it: a copy would release the same reference twice.
struct ReaderRef {
  ReaderRef(const std::string& path, HRESULT* hr) : reader(new CFileAsyncReader(WindowsPath(path).c_str(), hr)) {
    reader->NonDelegatingAddRef();
  }
  ~ReaderRef() { reader->NonDelegatingRelease(); }
  CFileAsyncReader* reader;
};

TEST(FileAsyncReader, ReadsWithinTheCurrentLength) {
  const std::string path = TempPath("reader.bin");
  ByteVector bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
  WriteBytes(path, bytes);
  HRESULT hr = E_FAIL;
  ReaderRef r(path, &hr);
  ASSERT_EQ(hr, S_OK);
  LONGLONG total = 0, available = 0;
  EXPECT_EQ(r.reader->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 1000);
  EXPECT_EQ(available, 1000);

  BYTE buffer[16];
  EXPECT_EQ(r.reader->SyncRead(990, 10, buffer), S_OK);
  EXPECT_EQ(buffer[9], uint8_t(999));
  std::memset(buffer, 0xEE, sizeof(buffer));
  // 991 + 10 passes the length of 1000, so the read is refused whole and the buffer keeps its
  // 0xEE. HasReadError stays false below, as a range refusal is not a file error.
  EXPECT_EQ(r.reader->SyncRead(991, 10, buffer), E_FAIL);  // one byte past the end
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(r.reader->SyncRead(1000, 0, buffer), S_OK);
  EXPECT_FALSE(r.reader->HasReadError());

  // A growing file is read further; the reported length stays.
  bytes.resize(1100, 0x77);
  WriteBytes(path, bytes);
  EXPECT_EQ(r.reader->SyncRead(1090, 10, buffer), S_OK);
  EXPECT_EQ(buffer[0], 0x77);

  void* out = nullptr;
  EXPECT_EQ(r.reader->NonDelegatingQueryInterface(IID_IAsyncReader, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(r.reader->NonDelegatingQueryInterface(IID_IReadRetryControl, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(r.reader->NonDelegatingQueryInterface(IID_IFileHandleAccess, &out), S_OK);
  EXPECT_NE(static_cast<IFileHandleAccess*>(out)->GetOsHandle(), nullptr);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(r.reader->NonDelegatingQueryInterface(IID_IMediaSample, &out), E_NOINTERFACE);
  EXPECT_EQ(r.reader->NonDelegatingQueryInterface(IID_IAsyncReader, nullptr), E_POINTER);

  HRESULT missing = S_OK;
  // A failed open still leaves an object that can be asked for its length; it reports -1 and
  // accepts a null second argument.
  ReaderRef none(path + ".missing", &missing);
  EXPECT_EQ(missing, E_FAIL);
  EXPECT_EQ(none.reader->Length(&total, nullptr), S_OK);
  EXPECT_EQ(total, -1);
}

// A file error is remembered; the file is opened again, and with a running
// cancel event the read is tried again and succeeds.
TEST(FileAsyncReader, FileErrorsReopenAndRetryWhileTheCancelEventAllows) {
  const std::string path = TempPath("retry.bin");
  WriteBytes(path, ByteVector(100, 0x42));
  HRESULT hr = E_FAIL;
  ReaderRef r(path, &hr);
  ASSERT_EQ(hr, S_OK);
  BYTE buffer[10] = {};
  CloseHandle(r.reader->GetOsHandle());  // the handle goes bad under the reader
  // Without a cancel event the read fails once, and the following read finds the file reopened.
  // With the event set further down, both steps happen inside one SyncRead, yet the error flag
  // stays raised.
  EXPECT_EQ(r.reader->SyncRead(0, 10, buffer), E_FAIL);
  EXPECT_TRUE(r.reader->HasReadError());
  r.reader->ClearReadError();
  EXPECT_FALSE(r.reader->HasReadError());
  EXPECT_EQ(r.reader->SyncRead(0, 10, buffer), S_OK);  // reopened
  EXPECT_EQ(buffer[9], 0x42);

  // Manual reset and not signalled: the reader may go on retrying.
  HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  r.reader->SetCancelEvent(cancel);
  CloseHandle(r.reader->GetOsHandle());
  std::memset(buffer, 0, sizeof(buffer));
  EXPECT_EQ(r.reader->SyncRead(90, 10, buffer), S_OK);
  EXPECT_EQ(buffer[0], 0x42);
  EXPECT_TRUE(r.reader->HasReadError());
  // Detached before the handle is closed, so that the reader is not left with a dead one.
  r.reader->SetCancelEvent(nullptr);
  CloseHandle(cancel);
}

// Recordings pass 4 GB: lengths and positions are 64-bit.
TEST(FileAsyncReader, PositionsBeyondFourGigabytes) {
  const std::string path = TempPath("sparse.bin");
  // The marker lies at 4.5 GiB + 3. An offset cut to 32 bits would land at 512 MiB + 3, in the
  // empty part of the file, and read zeros.
  const LONGLONG length = 5LL << 30, marker = (9LL << 29) + 3;
  int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, length), 0);
  ASSERT_EQ(::pwrite(fd, "mark", 4, marker), 4);
  ::close(fd);
  HRESULT hr = E_FAIL;
  ReaderRef r(path, &hr);
  ASSERT_EQ(hr, S_OK);
  LONGLONG total = 0;
  r.reader->Length(&total, nullptr);
  EXPECT_EQ(total, length);
  BYTE buffer[4] = {};
  EXPECT_EQ(r.reader->SyncRead(marker, 4, buffer), S_OK);
  EXPECT_EQ(std::memcmp(buffer, "mark", 4), 0);
  EXPECT_EQ(r.reader->SyncRead(length - 2, 4, buffer), E_FAIL);
  ::unlink(path.c_str());
}

// Has to run before a ring is constructed. The stored size counts the terminating zero and is in
// bytes, not characters.
void SetInstallDir(const std::u16string& dir) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Install_Dir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                 DWORD((dir.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

CPacket* Timed(REFERENCE_TIME start, int size, BYTE fill) {
  CPacket* p = new CPacket;
  p->m_start = start;
  p->m_stop = start + 1;
  p->m_trackNumber = 0x1081;
  p->m_syncPoint = TRUE;
  p->SetSize(size);
  std::memset(p->m_data, fill, size_t(size));
  return p;
}

class TimeShiftRing : public ::testing::Test {
 protected:
  void SetUp() override { SetInstallDir(WindowsPath(TempPath(""))); }
};

TEST_F(TimeShiftRing, WrapsKeepingOneSlotFreeAndBoundsReads) {
  CFacketQueue ring(u"Video", 4);
  ASSERT_TRUE(ring.IsOpen());
  for (int i = 1; i <= 5; ++i) ring.Add(Timed(i * 100, 10, BYTE(i)));  // the fifth is held
  // Packets 1 to 4 are written and 5 is held. One of the four slots stays free, so writing 4 drops
  // 1 and leaves 2, 3 and 4.
  EXPECT_EQ(ring.GetCount(), 3);
  EXPECT_EQ(ring.GetSize(), 50);
  int position = 0;
  for (int expected = 2; expected <= 4; ++expected) {
    std::unique_ptr<CPacket> p(ring.Read(position));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_start, expected * 100);
    EXPECT_EQ(p->m_data[9], BYTE(expected));
    EXPECT_EQ(p->m_trackNumber, 0x1081u);
    EXPECT_EQ(p->m_broadcastTime, nullptr);
  }
  EXPECT_EQ(position, 3);
  EXPECT_EQ(ring.Read(position), nullptr);  // the position equal to the count is past the last record
  EXPECT_EQ(ring.GetRecordTime(3), CPacket::INVALID_TIME);
  EXPECT_EQ(ring.GetRecordTime(0), 200);
  for (int i = 6; i <= 40; ++i) ring.Add(Timed(i * 100, 10, BYTE(i)));
  EXPECT_EQ(ring.GetCount(), 3);
  ring.DropOldest();
  // With packet 40 held, 37 to 39 are readable; dropping 37 leaves 38 in front.
  EXPECT_EQ(ring.GetRecordTime(0), 3800);
  ring.Clear();
  EXPECT_EQ(ring.GetCount(), 0);
  EXPECT_EQ(ring.GetSize(), 0);
}

TEST_F(TimeShiftRing, ContinuationsMergeIntoTheHeldPacket) {
  CFacketQueue ring(u"Audio", 8);
  ring.Add(Timed(100, 4, 1));
  CPacket* early = Timed(CPacket::INVALID_TIME, 2, 9);
  early->m_appendable = TRUE;
  ring.Add(early);  // nothing written yet: held on its own
  ring.Add(Timed(200, 4, 2));
  CPacket* continuation = Timed(CPacket::INVALID_TIME, 3, 7);
  continuation->m_appendable = TRUE;
  ring.Add(continuation);
  ring.Add(Timed(300, 1, 3));
  int position = 0;
  std::vector<int> sizes;
  while (CPacket* p = ring.Read(position)) {
    sizes.push_back(p->m_size);
    delete p;
  }
  // The first 4 stands alone, the early continuation of 2 as well, and 4 + 3 merge to 7. The
  // packet at 300 is still held and is not read.
  EXPECT_EQ(sizes, (std::vector<int>{4, 2, 7}));
}

TEST_F(TimeShiftRing, OversizedRecordsReadBackEmptyAndLargerLapsDropWhatTheyCover) {
  CFacketQueue ring(u"Video", 4);
  ring.Add(Timed(100, 300000, 1));
  // This Add pushes the oversized packet out of the held place, so that it can be read at all.
  ring.Add(Timed(200, 10, 2));
  int position = 0;
  std::unique_ptr<CPacket> empty(ring.Read(position));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->m_size, 0);
  EXPECT_EQ(empty->m_start, CPacket::INVALID_TIME);
  EXPECT_EQ(empty->m_trackNumber, 0u);
  ring.Clear();

  // Small records, then a lap of large ones laid over them from the start
  // of the file: whatever the ring still offers reads back intact.
  for (int i = 1; i <= 4; ++i) ring.Add(Timed(i, 10, BYTE(i)));
  // Packet 7 stays held. Fill and start time are equal, so a record partly overwritten by a larger
  // one shows up as a wrong byte.
  for (int i = 5; i <= 7; ++i) ring.Add(Timed(i, 4000, BYTE(i)));
  ASSERT_GT(ring.GetCount(), 0);
  position = 0;
  while (CPacket* p = ring.Read(position)) {
    ASSERT_GT(p->m_size, 0);
    for (int i = 0; i < p->m_size; ++i) ASSERT_EQ(p->m_data[i], BYTE(p->m_start)) << p->m_start;
    delete p;
  }
}

TEST(TimeShiftRingWithoutFolder, DoesNothing) {
  // The setting outlives this test; TimeShiftRing sets it anew before each of its tests.
  SetInstallDir(u"C:\\no\\such\\folder");
  CFacketQueue ring(u"Video", 4);
  EXPECT_FALSE(ring.IsOpen());
  for (int i = 0; i < 3; ++i) ring.Add(Timed(i, 10, 1));
  int position = 0;
  EXPECT_EQ(ring.Read(position), nullptr);
  EXPECT_EQ(ring.GetCount(), 0);
}

}  // namespace
