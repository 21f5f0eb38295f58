// libFuzzer target for the transport-stream parser: the input's first byte
// chooses stored or live input; the rest is the stream, opened and parsed to
// its end through every demux stream, then walked by the header readers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "com/oleauto.h"
#include "parse/mpeg_headers.h"
#include "parse/ts_demux.h"

namespace {

class MemoryReader : public IAsyncReader {
 public:
  MemoryReader(const uint8_t* data, size_t size, bool live) : m_data(data), m_size(LONGLONG(size)), m_live(live) {}
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override {
    if (position < 0 || length < 0 || position + length > m_size) return E_FAIL;
    std::memcpy(buffer, m_data + position, size_t(length));
    return S_OK;
  }
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
    *total = m_live ? 0x7FFFFFFFFFFFFFFFLL : m_size;
    *available = m_size;
    return S_OK;
  }
  STDMETHODIMP BeginFlush() override { return E_NOTIMPL; }
  STDMETHODIMP EndFlush() override { return E_NOTIMPL; }

 private:
  const uint8_t* m_data;
  LONGLONG m_size;
  bool m_live;
};

class NullOwner : public ISplitterParseOwner {
 public:
  bool RemapOutputPin(DWORD, DWORD) override { return true; }
  HRESULT NotifyEvent(long, LONG_PTR p1, LONG_PTR p2) override {
    SysFreeString(reinterpret_cast<BSTR>(p1));
    SysFreeString(reinterpret_cast<BSTR>(p2));
    return S_OK;
  }
  bool IsStopping() override { return false; }
  REFERENCE_TIME SeekStart() override { return 0; }
};

void Drain(CSplitterParserBase* parser, Demuxer* d) {
  for (int steps = 0; steps < 100000; ++steps) {
    const LONGLONG before = parser->GetPos();
    for (DemuxStream* ds : {d->video, d->audio, d->caption}) {
      int length;
      while (DemuxStreamTakePacket(ds, &length, nullptr)) {
      }
    }
    if (!DemuxerFillBuffer(d, d->video) && parser->GetPos() == before) break;
  }
}

void WalkHeaders(CSplitterParserBase* parser) {
  parser->Seek(0);
  for (int i = 0; i < 64 && !parser->IsEnd(); ++i) {
    TsHeader ts;
    const LONGLONG at = parser->GetPos();
    if (!parser->ReadTsHeader(&ts, true)) break;
    if (ts.payloadUnitStart && ts.bytesLeft > 4) {
      BYTE code;
      PesHeader pes;
      const LONGLONG payload = parser->GetPos();
      if (parser->ScanStartCode(&code, 4) && parser->ReadPesHeader(&pes, code)) {
        const LONGLONG data = parser->GetPos();
        MpegVideoHeader v;
        AacHeader a;
        AvcHeader avc;
        MpegAudioHeader m;
        Ac3Header ac3;
        CMediaType mt;
        parser->ReadH264Header(&v, 184, &mt);
        parser->Seek(data);
        parser->ReadSequenceHeader(&v, 184, &mt);
        parser->Seek(data);
        parser->ReadAvcHeader(&avc, 184, &mt);
        parser->Seek(data);
        parser->ReadAacHeader(&a, 184, &mt);
        parser->Seek(data);
        parser->ReadMpegAudioHeader(&m, 184, true, &mt);
        parser->Seek(data);
        parser->ReadAc3Header(&ac3, 184, &mt);
      }
      (void)payload;
    }
    parser->Seek(at + 188 > ts.next ? at + 188 : ts.next);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] & 3;  // 0 stored, 1 live, 2 live with a bit rate, 3 stored with live reader
  ++data;
  --size;
  MemoryReader reader(data, size, mode == 1 || mode == 2 || mode == 3);
  NullOwner owner;
  HRESULT hr = E_FAIL;
  const bool liveMode = mode == 1 || mode == 2;
  CSplitterParserBase parser(&owner, &reader, &hr, 0, mode == 2 ? 416000 : 0, liveMode);
  if (FAILED(hr)) return 0;
  Demuxer* d = NewDemuxer(&parser, DEMUXER_TYPE_TS, -1, -1, -1);
  if (!d) return 0;
  parser.m_demuxer = d;
  if (TsCheckFile(&parser, d) && (liveMode ? DemuxOpenTsLive(&parser, d) : DemuxOpenTs(&parser, d))) {
    if (liveMode) d->audio->id = d->video->id = d->caption->id = -1;
    parser.SetInitialised(true);
    if (d->video->header) parser.ReadVideoProperties(d->video->header);
    if (d->audio->header) parser.AacAdtsToWaveFormat(d->audio->header);
    Drain(&parser, d);
    TsResetForSeek(&parser);
    if (!liveMode) {
      parser.m_firstTime = 0x7FFFFFFFFFFFFFFFLL;
      TsScanTimes(&parser, 0, parser.GetLength());
    }
  }
  WalkHeaders(&parser);
  return 0;
}
