// CSplitterReader: the splitter's positioned byte and bit reader over the
// upstream IAsyncReader, with a small read cache; CSplitterHeaderReader adds
// the state of the elementary-stream header readers.
#pragma once

#include <map>

#include "base/base.h"
#include "parse/parse_owner.h"
#include "dshow/mtype.h"
#include "dshow/strmif.h"

// m_position is where the next upstream or cached byte comes from, while GetPos() is the logical
// position, earlier by the whole bytes still in the bit buffer. ByteRead ignores that buffer, so
// byte reads after a peek continue behind the peeked bytes unless Seek(GetPos()) comes first.
class CSplitterReader {
 public:
  CSplitterReader(ISplitterParseOwner* owner, IAsyncReader* reader, HRESULT* result, int cacheSize);
  virtual ~CSplitterReader();
  CSplitterReader(const CSplitterReader&) = delete;
  CSplitterReader& operator=(const CSplitterReader&) = delete;

  bool SetCacheSize(int size);
  // A partly read byte counts as consumed: at m_position 10 with 12 bits buffered, 12 >> 3 = 1 and
  // the result is 9.
  LONGLONG GetPos() const { return m_position - (m_bitCount >> 3); }
  LONGLONG GetLength();
  LONGLONG GetRemaining();
  bool IsEnd();
  virtual bool Seek(LONGLONG pos);
  virtual bool Skip(LONGLONG n);
  // BitRead and ReadByte call this virtually, so an override also changes what they deliver.
  virtual HRESULT ByteRead(BYTE* destination, LONGLONG count);
  ULONGLONG BitRead(int bits, bool peek = false);
  // Drops only the rest of a partly read byte; with 13 bits buffered, 8 remain.
  void ByteAlign() { m_bitCount &= ~7; }
  // Drops whole peeked bytes too, so GetPos() moves up to m_position.
  void BitFlush() { m_bitCount = 0; }
  BYTE ReadByte();
  WORD ReadU16LE();
  DWORD ReadU32LE();
  ULONGLONG UExpGolombRead();
  LONGLONG SExpGolombRead();
  HRESULT WaitAvailable(LONGLONG bytes, DWORD milliseconds);

  bool IsLive() const { return m_live; }
  // Tells a caller such as NextTimeStamp that the latest refill got no data, which is its way to
  // stop on a live input that reports no usable length.
  bool CacheRefillFailed() const { return m_cacheRefillFailed; }
  ISplitterParseOwner* Owner() const { return m_owner; }

 private:
  HRESULT UpstreamRead(LONGLONG pos, LONGLONG count, BYTE* destination);

  IAsyncReader* m_reader = nullptr;
  // Not owned, so it must outlive the reader; null is allowed, and IsEnd() then skips the stop
  // check.
  ISplitterParseOwner* m_owner = nullptr;
  BYTE* m_cache = nullptr;
  LONGLONG m_cacheCapacity = 0;
  // The cache holds the input bytes from m_windowStart up to m_windowStart + m_windowLength. A
  // length of 0 means it holds nothing usable, whatever the start says.
  LONGLONG m_windowStart = 0;
  LONGLONG m_windowLength = 0;
  LONGLONG m_position = 0;
  LONGLONG m_length = 0;
  ULONGLONG m_bitBuffer = 0;
  int m_bitCount = 0;
  bool m_lastReadFailed = false;
  bool m_cacheRefillFailed = false;
  bool m_live = false;
};

// One entry of the stream table of the sync-byte container reader.
struct SyncStreamEntry {
  double rateFactor = 0;
  LONGLONG baseTime = 0x7FFFFFFFFFFFFFFFLL;
  bool filled = false;
};

class CSplitterHeaderReader : public CSplitterReader {
 public:
  CSplitterHeaderReader(ISplitterParseOwner* owner, IAsyncReader* reader, HRESULT* result, int cacheSize);
  ~CSplitterHeaderReader() override;

  // Header readers (header_readers_*.cpp).
  bool ScanStartCode(BYTE* code, LONGLONG limit);
  bool ReadPesHeader(struct PesHeader* header, int streamId);
  bool ReadTsHeader(struct TsHeader* header, bool resync);
  bool ReadPvaHeader(struct PvaHeader* header, bool resync);
  bool ReadSyncPacketHeader(struct SyncPacketHeader* header, bool resync);
  int ReadNalPayload(BYTE* out, int limit);
  bool ReadSequenceHeader(struct MpegVideoHeader* header, int length, CMediaType* mt);
  bool ReadH264Header(struct MpegVideoHeader* header, int length, CMediaType* mt);
  bool ReadAvcHeader(struct AvcHeader* header, int length, CMediaType* mt);
  bool ReadMpegAudioHeader(struct MpegAudioHeader* header, int length, bool acceptMpeg25, CMediaType* mt);
  bool ReadAacHeader(struct AacHeader* header, int length, CMediaType* mt);
  bool ReadAc3Header(struct Ac3Header* header, int length, CMediaType* mt);
  bool ReadDtsHeader(struct DtsHeader* header, int length, CMediaType* mt);
  bool ReadLpcmHeader(struct LpcmHeader* header, CMediaType* mt);
  bool ReadPs2AudioHeader(struct Ps2AudioHeader* header, CMediaType* mt);
  bool ReadDvdSubpicture(BYTE* header, CMediaType* mt);
  bool ReadSvcdSubpicture(BYTE* header, CMediaType* mt);
  bool ReadCvdSubpicture(BYTE* header, CMediaType* mt);
  bool ReadPs2Subtitle(BYTE* header, CMediaType* mt);

  // Distance between packet starts; while it is 0, NextTimeStamp falls back to TS_PACKET_LENGTH.
  int m_transportPacketLength = 0;
  std::map<int, SyncStreamEntry> m_streamTable;
  // Owned, and released with delete[], so it has to be allocated with new[].
  BYTE* m_workBuffer = nullptr;
  int m_firstHeader = 1;
  BYTE m_syncByte = 128;
};

// ISO/IEC 14496-3 AudioSpecificConfig for an ADTS profile (negative: explicit
// SBR signalling), a sample rate in Hz and a channel count. Writes 2 or 5 bytes.
int MakeAacConfig(BYTE* out, int profile, int sampleRate, int channels);
