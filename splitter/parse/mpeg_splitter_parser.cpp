// The parser object's life: recognising the input, opening its
// demultiplexer, the stream entries and their media types, and the scan of a
// stored stream for its first and last time stamps.
#include "parse/mpeg_splitter_parser.h"

#include <algorithm>
#include <cstring>

#include "dshow/vfwmsgs.h"
#include "parse/audio_file_demux.h"
#include "parse/input_patience.h"
#include "parse/ts_demux.h"

namespace {

// The largest value a time can have, so it cannot pass for a real stamp; ScanStoredTimes presets
// the first time with it and fails if it is still there afterwards.
const REFERENCE_TIME kNoTime = 0x7FFFFFFFFFFFFFFFLL;
// 4 MiB at the start of the input, against 128 KiB for each of the later samples.
const LONGLONG kFirstScanWindow = 4194304;
const LONGLONG kLaterScanWindow = 131072;
// 10000000 / 15 in 100 ns units, rounded down.
const REFERENCE_TIME kFrameTime15Fps = 666666;
const LONGLONG kProbeBytes = 16 * 204;  // what the transport-stream probe reads

// The first character lands in the lowest byte: 'h264' gives 0x34363268. The cast to BYTE comes
// before the widening so that a negative char cannot spread its sign into the higher bytes.
constexpr DWORD FourCC(char a, char b, char c, char d) {
  return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

bool IsAvcFormat(int format) { return format == TS_VIDEO_H264 || format == TS_VIDEO_AVC; }
// The format field holds either a stream type code or a FourCC, so both are compared.
bool IsMpeg4VideoFormat(int format) {
  return format == TS_VIDEO_MPEG4 || DWORD(format) == FourCC('M', 'P', '4', 'V') ||
         DWORD(format) == FourCC('m', 'p', '4', 'v');
}

// SplitterVideoType: the VIDEOINFOHEADER that the "Video" pin offers.
void SetVideoInfo(CMediaType* mt, const GUID& subtype, DWORD compression, int width, int height) {
  mt->SetType(&MEDIATYPE_Video);
  const GUID sub = subtype;
  mt->SetSubtype(&sub);
  mt->SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  // On a failed allocation the media type keeps its major type, subtype and format type but has no
  // format block filled in.
  if (!vih) return;
  std::memset(vih, 0, sizeof(*vih));
  vih->rcSource = {0, 0, width, height};
  vih->rcTarget = {0, 0, width, height};
  vih->AvgTimePerFrame = kFrameTime15Fps;
  vih->bmiHeader.biSize = 40;
  vih->bmiHeader.biWidth = width;
  vih->bmiHeader.biHeight = height;
  vih->bmiHeader.biPlanes = 1;
  vih->bmiHeader.biBitCount = 24;
  vih->bmiHeader.biCompression = compression;
  // Three bytes a pixel to match the 24 bits above: 1920 x 1080 gives 6220800.
  vih->bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 3;
}

}  // namespace

CMpegSplitterParser::CMpegSplitterParser(ISplitterParseOwner* owner, IAsyncReader* reader, HRESULT* result,
                                         DWORD channel, DWORD bitRate, bool live)
    : CSplitterParserBase(owner, reader, result, channel, bitRate, live) {
  // A null result pointer means Init does not run here, just as a failed reader set-up does.
  if (result && SUCCEEDED(*result)) *result = Init();
}

CMpegSplitterParser::~CMpegSplitterParser() {
  FreeDemuxer(this, m_demuxer);
  // The base destructor runs next and passes the same member to FreeDemuxer, so it must not still
  // point at the released record.
  m_demuxer = nullptr;
}

// Can be run again: it first drops the demultiplexer, the headers and the stream lists of an
// earlier run. S_OK is returned only at the very end, after the initialised flag is set; S_FALSE
// means that a video stream was found but its properties could not be read.
HRESULT CMpegSplitterParser::Init() {
  m_kind = kParserNone;
  FreeDemuxer(this, m_demuxer);
  m_demuxer = nullptr;
  // Both headers were taken from the demultiplexer just released, so they are dropped along with
  // it.
  m_audioHeader = m_videoHeader = nullptr;
  ResetAccessUnit();
  m_unit = AccessUnitState();
  for (auto& list : m_streams) list.clear();
  Seek(0);

  // An input of the live length read as a stored one may not have the
  // bytes of the probe yet.
  if (IsLive() && !IsLiveMode() && !CInputPatience(this).WaitForBytes(kProbeBytes)) return VFW_E_TIMEOUT;
  // The transport stream is tried first; the audio attempt rewinds for itself because the probe
  // has moved the reader.
  if (!OpenTransportStream()) OpenAudioFile();
  if (!m_demuxer) return E_FAIL;
  m_demuxer->fileFormat = m_demuxer->type;
  // From the first packet the demultiplexer found: the packet loop does not
  // search past long leading garbage in one step.
  Seek(m_demuxer->startPosition);
  m_audioHeader = m_demuxer->audio->header;
  m_videoHeader = m_demuxer->video->header;
  // A stalled input is reported as a timeout, to tell it from one that was read and held no usable
  // stream.
  if (!m_audioHeader && !m_videoHeader) return m_detect.inputStalled ? VFW_E_TIMEOUT : E_FAIL;
  if (!AllocateAccessUnitBuffer()) return E_OUTOFMEMORY;

  if (m_videoHeader) {
    if (!ReadVideoProperties(m_videoHeader)) {
      m_videoHeader = nullptr;
      return S_FALSE;
    }
    BuildVideoEntry();
  }
  // The picture's properties are read once: a stream that holds its parameter
  // sets only once (a recording shorter than two key frames) keeps its sound.
  if (m_audioHeader) {
    // Unusable AAC parameters cost only the sound; initialisation goes on.
    if (!AacAdtsToWaveFormat(m_audioHeader))
      m_audioHeader = nullptr;
    else
      BuildAudioEntry();
  }

  if (m_kind == kParserTransportStream && IsLiveMode()) {
    // Done after the stream entries are built, since those take their pid from the stream ids.
    m_demuxer->video->id = m_demuxer->audio->id = m_demuxer->caption->id = -1;
  } else if (m_kind == kParserTransportStream && !IsLive()) {
    // Reached only for a stored transport stream; an audio file or an input of live length keeps
    // the time range it had.
    const HRESULT scanned = ScanStoredTimes();
    if (scanned != S_OK) return scanned;
  }
  Seek(0);
  SetInitialised(true);
  return S_OK;
}

// On every failure m_demuxer is null again on return, which is how Init sees that it has to try
// the next kind of input.
bool CMpegSplitterParser::OpenTransportStream() {
  m_demuxer = NewDemuxer(this, DEMUXER_TYPE_TS, -1, -1, -1);
  if (!m_demuxer) return false;
  if (!TsCheckFile(this, m_demuxer)) {
    FreeDemuxer(this, m_demuxer);
    m_demuxer = nullptr;
    return false;
  }
  m_kind = kParserTransportStream;
  if (!(IsLiveMode() ? DemuxOpenTsLive(this, m_demuxer) : DemuxOpenTs(this, m_demuxer))) {
    FreeDemuxer(this, m_demuxer);
    m_demuxer = nullptr;
    m_kind = kParserNone;
    return false;
  }
  // priv is read as a TsDemuxer only once the open has succeeded.
  m_transportPacketLength = static_cast<TsDemuxer*>(m_demuxer->priv)->packetSize;
  return true;
}

bool CMpegSplitterParser::OpenAudioFile() {
  Seek(0);
  m_demuxer = NewDemuxer(this, DEMUXER_TYPE_AUDIO_FILE, -1, -1, -1);
  if (!m_demuxer) return false;
  if (!DemuxAudioOpen(this, m_demuxer)) {
    FreeDemuxer(this, m_demuxer);
    m_demuxer = nullptr;
    return false;
  }
  m_kind = kParserAudioFile;
  return true;
}

// Samples six places instead of reading the whole input. With a length of 100000000 the windows
// start at 0, 20000000, 40000000, 60000000, 80000000 and 99868928, the last one ending exactly at
// the end of the input.
HRESULT CMpegSplitterParser::ScanStoredTimes() {
  m_firstTime = kNoTime;
  m_lastTime = 0;
  m_firstTimePos = kNoTime;
  m_lastTimePos = 0;
  const LONGLONG length = GetLength();
  LONGLONG previousEnd = 0;
  for (int i = 0; i <= 5; ++i) {
    LONGLONG start = std::min(length * i / 5, length - kLaterScanWindow);
    // Keeps windows from overlapping on short inputs: at length 10000000 the second would start at
    // 2000000, inside the first, and is moved to 4194304. It also lifts the negative start that an
    // input shorter than one later window produces.
    start = std::max(start, previousEnd);
    const LONGLONG window = i == 0 ? kFirstScanWindow : kLaterScanWindow;
    const int scanned = TsScanTimes(this, start, start + window);
    if (scanned < 0) return E_FAIL;
    previousEnd = start + window;
  }
  // Fails when no stamp was found, or when the last one lies before the first in position or in
  // time, as after a clock reset.
  if (m_firstTime == kNoTime || m_lastTimePos < m_firstTimePos || m_lastTime < m_firstTime) return E_FAIL;
  return S_OK;
}

void CMpegSplitterParser::BuildVideoEntry() {
  StreamEntry entry;
  entry.pid = WORD(m_videoHeader->ds->id);
  const int format = m_videoHeader->format;
  int width = m_videoHeader->width, height = m_videoHeader->height;
  if (IsAvcFormat(format)) {
    // The size in the bitmap header, when there is one, takes precedence over the stream header's
    // own.
    if (m_videoHeader->bih) {
      width = m_videoHeader->bih->biWidth;
      height = m_videoHeader->bih->biHeight;
    }
    SetVideoInfo(&entry.mediaType, PelkoGuidFromFourCC(FourCC('h', '2', '6', '4')), FourCC('H', '2', '6', '4'), width,
                 height);
  } else if (IsMpeg4VideoFormat(format)) {
    SetVideoInfo(&entry.mediaType, PelkoGuidFromFourCC(FourCC('M', 'P', '4', 'V')), FourCC('m', 'p', '4', 'v'), width,
                 height);
  } else {
    // Other video formats are listed with the major type alone, without subtype or picture size.
    entry.mediaType.SetType(&MEDIATYPE_Video);
  }
  InsertStream(kVideoList, entry);
}

void CMpegSplitterParser::BuildAudioEntry() {
  const WAVEFORMATEX* wf = m_audioHeader->waveFormat;
  if (!wf) return;
  StreamEntry entry;
  entry.pid = WORD(m_audioHeader->ds->id);
  entry.mediaType.SetType(&MEDIATYPE_Audio);
  entry.mediaType.SetSubtype(&MEDIASUBTYPE_RAW_AAC1);
  entry.mediaType.SetFormatType(&FORMAT_WaveFormatEx);
  // The codec's extra bytes directly follow the structure: with a cbSize of 2, 18 + 2 = 20 bytes
  // are copied.
  entry.mediaType.SetFormat(reinterpret_cast<const BYTE*>(wf), ULONG(sizeof(WAVEFORMATEX) + wf->cbSize));
  InsertStream(kAudioList, entry);
}

// Keeps each list in ascending track order without duplicates; false means the entry was not
// added. With pid 0 the track number comes from the two stream ids, so 0xBD and 0x80 give 0xBD80.
bool CMpegSplitterParser::InsertStream(int kind, const StreamEntry& entry) {
  if (kind < 0 || kind >= kStreamListCount) return false;
  const DWORD track = entry.TrackNumber();
  std::vector<StreamEntry>& list = m_streams[kind];
  for (const StreamEntry& e : list)
    if (e.TrackNumber() == track) return false;
  // A pid may occur only once across all three lists. Entries with pid 0 are exempt, or the first
  // of them would shut out the rest.
  if (entry.pid != 0)
    for (const auto& other : m_streams)
      for (const StreamEntry& e : other)
        if (e.pid == entry.pid) return false;
  auto at = std::find_if(list.begin(), list.end(), [&](const StreamEntry& e) { return e.TrackNumber() > track; });
  list.insert(at, entry);
  return true;
}
