// Test doubles for the parsing code: an upstream reader over bytes in memory,
// an owner that records what it is asked, and builders of TS packets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parse/parse_owner.h"
#include "test_packets.h"
#include "dshow/strmif.h"

using ByteVector = std::vector<uint8_t>;

// IAsyncReader over a byte vector. Live: reports the live total and as
// available the bytes that have "arrived" so far.
class MemoryAsyncReader : public IAsyncReader {
 public:
  explicit MemoryAsyncReader(ByteVector bytes, bool live = false) : m_bytes(std::move(bytes)), m_live(live) {
    m_available = live ? 0 : LONGLONG(m_bytes.size());
  }
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
  STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;
  STDMETHODIMP BeginFlush() override { return E_NOTIMPL; }
  STDMETHODIMP EndFlush() override { return E_NOTIMPL; }

  // Live: makes the first n bytes readable.
  void Arrive(size_t n) { m_available = LONGLONG(std::min(n, m_bytes.size())); }
  size_t Total() const { return m_bytes.size(); }
  struct Read {
    LONGLONG position;
    LONG length;
  };
  std::vector<Read> reads;
  ULONG m_refs = 1;
  bool failLength = false;
  LONGLONG reportedTotal = -1;  // when >= 0, Length reports this total

 private:
  ByteVector m_bytes;
  bool m_live;
  LONGLONG m_available;
};

struct RecordedEvent {
  long code;
  ByteVector param1;
  ByteVector param2;
};

class FakeOwner : public ISplitterParseOwner {
 public:
  bool RemapOutputPin(DWORD fromTrack, DWORD toTrack) override {
    remaps.push_back({fromTrack, toTrack});
    return pinsMove;
  }
  HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) override;
  bool IsStopping() override { return stopping; }
  REFERENCE_TIME SeekStart() override { return seekStart; }

  std::vector<std::pair<DWORD, DWORD>> remaps;
  std::vector<RecordedEvent> events;
  bool pinsMove = true;
  bool stopping = false;
  REFERENCE_TIME seekStart = 0;
};

// Builders of transport packets.
std::vector<ByteVector> PacketizeSection(int pid, const ByteVector& section);
ByteVector PesBytes(int streamId, int64_t pts, const ByteVector& data, bool bounded = true, bool aligned = true);
std::vector<ByteVector> PacketizePes(int pid, const ByteVector& pes);
ByteVector Concat(const std::vector<ByteVector>& parts);
// A PSI section with its CRC_32 from the bytes behind the length field.
ByteVector Section(int tableId, const ByteVector& body, bool syntax = true);
ByteVector PatSection(const std::vector<std::pair<int, int>>& programs);
struct PmtEntry {
  int streamType;
  int pid;
  ByteVector descriptors;
};
ByteVector PmtSection(int programNumber, int version, const std::vector<PmtEntry>& entries,
                      const ByteVector& programInfo = {});

// Files and external programs.
std::string TempPath(const std::string& name);
void WriteBytes(const std::string& path, const ByteVector& bytes);
std::string RunCommand(const std::string& command);
