// Video elementary-stream headers: MPEG-1/2 sequence header, H.264 sequence
// parameter set (from a PES payload) and byte-stream AVC parameter sets.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "dshow/formats.h"
#include "dshow/uuids.h"
#include "parse/mpeg_headers.h"
#include "parse/splitter_reader.h"
#include "parse/video_params.h"

namespace {

// Frame durations in ticks of a 27 MHz clock, by frame rate code. ReadSequenceHeader turns them
// into 100 ns units with 10/27 at its end: code 3 gives 1080000, then 400000, which is 40 ms or 25
// frames a second. Code 0 gives 0, an unknown duration.
const DWORD kFrameDuration27MHz[9] = {0, 1126125, 1125000, 1080000, 900900, 900000, 540000, 450450, 450000};
// ISO/IEC 11172-2 pel aspect ratios by aspect code (codes 0 and 15 count as 1).
const double kPelAspect[16] = {1.0,    1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                               0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015, 1.0};

void SetRect(RECT* r, LONG w, LONG h) { *r = {0, 0, w, h}; }

}  // namespace

// Looks for a sequence header within length bytes, fills h and, when mt is given, builds a format
// block that carries the raw header bytes. On false, h may be partly filled. On success the
// position is just past the header, or past the extension if one was read.
bool CSplitterHeaderReader::ReadSequenceHeader(MpegVideoHeader* h, int length, CMediaType* mt) {
  const LONGLONG end = GetPos() + length;
  if (GetPos() >= end) return false;
  BYTE code = 0;
  bool found = false;
  while (GetPos() < end && ScanStartCode(&code, end - GetPos())) {
    if (code == 0xB3) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  // The scan stops just past the code byte, so four bytes back is the start of 00 00 01 B3. The
  // copy into the format block begins there.
  const LONGLONG headerStart = GetPos() - 4;
  h->width = WORD(BitRead(12));
  h->height = WORD(BitRead(12));
  h->aspectCode = BYTE(BitRead(4));
  const int rateCode = int(BitRead(4));
  // The field can hold up to 15, but the table ends at 8; higher codes give an unknown duration.
  h->frameTime = rateCode <= 8 ? kFrameDuration27MHz[rateCode] : 0;
  h->bitRate = DWORD(BitRead(18));
  if (!BitRead(1)) return false;
  h->vbvBufferSize = DWORD(BitRead(10));
  h->constrained = BYTE(BitRead(1));
  h->loadIntraMatrix = BYTE(BitRead(1));
  if (h->loadIntraMatrix)
    for (BYTE& b : h->intraMatrix) b = BYTE(BitRead(8));
  h->loadNonIntraMatrix = BYTE(BitRead(1));
  if (h->loadNonIntraMatrix)
    for (BYTE& b : h->nonIntraMatrix) b = BYTE(BitRead(8));
  ByteAlign();
  // Start code and fixed fields take 12 bytes. Each matrix that is present adds 64, so the length
  // is 12, 76 or 140.
  const int headerLength = int(GetPos() - headerStart);
  // MPEG-1 codes give the shape of a pel, so the width is divided by it to get a display ratio.
  // For 352x288 with code 8, 352 / 0.9157 rounds to 384, and 384:288 reduces to 4:3 below. An
  // extension replaces this result.
  h->aspectX = DWORD(h->width / kPelAspect[h->aspectCode] + 0.5);
  h->aspectY = h->height;

  int extensionLength = 0;
  LONGLONG extensionStart = 0;
  const LONGLONG afterHeader = GetPos();
  // Only an extension that follows closely counts. Without one the stream is treated as MPEG-1,
  // and the seek in the else branch undoes whatever the scan consumed.
  if (ScanStartCode(&code, 8) && code == 0xB5) {
    extensionStart = GetPos() - 4;
    h->extensionId = BYTE(BitRead(4));
    h->profileLevelEscape = BYTE(BitRead(1));
    h->profile = BYTE(BitRead(3));
    h->level = BYTE(BitRead(4));
    h->progressiveSequence = BYTE(BitRead(1));
    h->chromaFormat = BYTE(BitRead(2));
    // The extension supplies the two bits above the 12 already read, so sizes of 4096 and more
    // become possible. Bit rate and buffer size are widened in the same way.
    h->width = WORD(h->width | BitRead(2) << 12);
    h->height = WORD(h->height | BitRead(2) << 12);
    h->bitRate |= DWORD(BitRead(12)) << 18;
    if (!BitRead(1)) return false;
    h->vbvBufferSize |= DWORD(BitRead(8)) << 10;
    h->lowDelay = BYTE(BitRead(1));
    const ULONGLONG n = BitRead(2), d = BitRead(5);
    // The extension scales the frame rate by (n + 1) / (d + 1), so the duration takes the inverse.
    // With n = 1 and d = 0, 1080000 becomes 540000, which is 50 frames a second.
    h->frameTime = DWORD(ULONGLONG(h->frameTime) * (d + 1) / (n + 1));
    ByteAlign();
    extensionLength = int(GetPos() - extensionStart);
    // With an extension the same code names the display ratio rather than the pel shape: 4:3, 16:9
    // or 2.21:1. Other codes are taken as square pels.
    switch (h->aspectCode) {
      case 2: h->aspectX = 4, h->aspectY = 3; break;
      case 3: h->aspectX = 16, h->aspectY = 9; break;
      case 4: h->aspectX = 221, h->aspectY = 100; break;
      default: h->aspectX = h->width, h->aspectY = h->height;
    }
  } else {
    Seek(afterHeader);
  }
  h->frameTime = DWORD(ULONGLONG(h->frameTime) * 10 / 27);
  // The field counts units of 400 bit/s, so 15000 becomes 6000000. All 30 bits set gives 0, no
  // stated rate.
  h->bitRate = h->bitRate == 0x3FFFFFFF ? 0 : h->bitRate * 400;
  // The divisor is zero only when both sides are zero, and the test then keeps the divisions from
  // running.
  if (DWORD g = std::gcd(h->aspectX, h->aspectY)) {
    h->aspectX /= g;
    h->aspectY /= g;
  }
  if (!mt) return true;

  // Copying the raw bytes below moves the read position, so it is kept here and restored before
  // returning.
  const LONGLONG resume = GetPos();
  mt->ResetFormatBuffer();  // a media type filled before keeps no stale block
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Video);
  if (extensionLength == 0) {
    mt->SetSubtype(&MEDIASUBTYPE_MPEG1Payload);
    mt->SetFormatType(&FORMAT_MPEGVideo);
    // 96 is the offset of bSequenceHeader within MPEG1VIDEOINFO, so the block ends exactly with
    // the copied header.
    MPEG1VIDEOINFO* vi = reinterpret_cast<MPEG1VIDEOINFO*>(mt->AllocFormatBuffer(ULONG(96 + headerLength)));
    if (!vi) return false;
    std::memset(vi, 0, size_t(96 + headerLength));
    vi->hdr.dwBitRate = h->bitRate;
    vi->hdr.AvgTimePerFrame = h->frameTime;
    vi->hdr.bmiHeader.biSize = 40;
    vi->hdr.bmiHeader.biWidth = h->width;
    vi->hdr.bmiHeader.biHeight = h->height;
    // This format has no aspect fields, so the ratio is carried by the two densities. 352x288 at
    // 4:3 gives 1056 and 1152, which means pels 12:11 wide.
    vi->hdr.bmiHeader.biXPelsPerMeter = LONG(h->width * h->aspectY);
    vi->hdr.bmiHeader.biYPelsPerMeter = LONG(h->height * h->aspectX);
    vi->cbSequenceHeader = DWORD(headerLength);
    Seek(headerStart);
    ByteRead(vi->bSequenceHeader, headerLength);
  } else {
    mt->SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
    mt->SetFormatType(&FORMAT_MPEG2Video);
    // 132 is the offset of dwSequenceHeader within MPEG2VIDEOINFO; header and extension lie there
    // back to back.
    const int size = 132 + headerLength + extensionLength;
    MPEG2VIDEOINFO* vi = reinterpret_cast<MPEG2VIDEOINFO*>(mt->AllocFormatBuffer(ULONG(size)));
    if (!vi) return false;
    std::memset(vi, 0, size_t(size));
    vi->hdr.dwBitRate = h->bitRate;
    vi->hdr.AvgTimePerFrame = h->frameTime;
    vi->hdr.dwPictAspectRatioX = h->aspectX;
    vi->hdr.dwPictAspectRatioY = h->aspectY;
    vi->hdr.bmiHeader.biSize = 40;
    vi->hdr.bmiHeader.biWidth = h->width;
    vi->hdr.bmiHeader.biHeight = h->height;
    vi->cbSequenceHeader = DWORD(headerLength + extensionLength);
    vi->dwProfile = h->profile;
    vi->dwLevel = h->level;
    BYTE* bytes = reinterpret_cast<BYTE*>(vi->dwSequenceHeader);
    Seek(headerStart);
    ByteRead(bytes, headerLength);
    // The scan may have passed over bytes between header and extension, so the two are copied
    // separately and the gap is left out.
    Seek(extensionStart);
    ByteRead(bytes + headerLength, extensionLength);
  }
  Seek(resume);
  return true;
}

// Finds a sequence parameter set, has ParseAvcSps decode it and stores the set in the format
// block. If none is found, h is left untouched.
bool CSplitterHeaderReader::ReadH264Header(MpegVideoHeader* h, int length, CMediaType* mt) {
  const LONGLONG end = GetPos() + length;
  BYTE code = 0;
  bool found = false;
  while (GetPos() < end && ScanStartCode(&code, end - GetPos())) {
    // The low five bits of the unit header are its type, so 0x67 and 0x27 both match.
    if ((code & 0x1F) == 7) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  // The scan has already consumed the start code and unit header, so they are rebuilt here in
  // front of the payload. They take 5 of the 188 bytes and leave 183, the limit passed to
  // ReadNalPayload.
  BYTE unit[188] = {0, 0, 0, 1, code};
  const int payload = ReadNalPayload(unit + 5, 183);
  const int n = 5 + payload;
  VideoParams params = {};
  ParseAvcSps(&params, unit + 5, unsigned(payload));
  std::memset(h, 0, sizeof(*h));
  h->width = WORD(params.width);
  h->height = WORD(params.height);
  // A set without timing gives no frame rate: the frame time stays unknown (0).
  const int wholeFps = int(params.frameRate * 0.0001);
  // The parsed rate is scaled by 10000: 250000 gives 25 whole frames and a duration of 400000 in
  // 100 ns units. A rate below one frame a second also ends as 0, which keeps the division from
  // failing.
  h->frameTime = wholeFps > 0 ? DWORD(10000000 / wholeFps) : 0;
  h->aspectX = h->aspectY = 1;
  if (!mt) return true;

  mt->ResetFormatBuffer();  // a media type filled before keeps no stale block
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Video);
  const GUID h264 = PelkoGuidFromFourCC(0x34363268);  // 'h264'
  mt->SetSubtype(&h264);
  mt->SetFormatType(&FORMAT_MPEG2Video);
  MPEG2VIDEOINFO* vi = reinterpret_cast<MPEG2VIDEOINFO*>(mt->AllocFormatBuffer(ULONG(132 + n)));
  if (!vi) return false;
  std::memset(vi, 0, size_t(132 + n));
  SetRect(&vi->hdr.rcSource, h->width, h->height);
  SetRect(&vi->hdr.rcTarget, h->width, h->height);
  vi->hdr.AvgTimePerFrame = h->frameTime;
  vi->hdr.dwPictAspectRatioX = vi->hdr.dwPictAspectRatioY = 1;
  vi->hdr.bmiHeader.biSize = 40;
  vi->hdr.bmiHeader.biWidth = h->width;
  vi->hdr.bmiHeader.biHeight = h->height;
  vi->cbSequenceHeader = DWORD(n);
  std::memcpy(vi->dwSequenceHeader, unit, size_t(n));
  return true;
}

// Walks units that each begin with 00 00 00 01 and notes where the two parameter sets lie. A
// unit's length becomes known only when the loop reaches the next start code, so both sets need
// another unit after them. Otherwise the result is false.
bool CSplitterHeaderReader::ReadAvcHeader(AvcHeader* h, int length, CMediaType* mt) {
  // The extra four bytes let a start code that directly follows the stated length still be seen,
  // so it can close the last set.
  const LONGLONG end = GetPos() + length + 4;
  if (GetPos() >= end) return false;
  LONGLONG spsStart = -1, spsLength = 0, ppsStart = -1, ppsLength = 0;
  bool pendingSps = false, pendingPps = false;
  std::memset(h, 0, sizeof(*h));
  // The second argument makes this a peek. The start code stays unread, so unitStart points at it
  // and the stored range includes it.
  while (GetPos() < end && BitRead(32, true) == 1) {
    const LONGLONG unitStart = GetPos();
    if (pendingSps) {
      spsLength = unitStart - spsStart;
      pendingSps = false;
    } else if (pendingPps) {
      ppsLength = unitStart - ppsStart;
      pendingPps = false;
    }
    BitRead(32);
    const int header = int(BitRead(8));
    if (header == 0x67) {
      spsStart = unitStart;
      pendingSps = true;
      h->profile = BYTE(BitRead(8));
      BitRead(8);
      h->level = BYTE(BitRead(8));
      // Exp-Golomb fields vary in width, so every field before the picture size has to be decoded
      // in order, even those whose value is dropped.
      UExpGolombRead();  // seq_parameter_set_id
      UExpGolombRead();  // log2_max_frame_num_minus4
      const ULONGLONG pocType = UExpGolombRead();
      if (pocType == 0) {
        UExpGolombRead();
      } else if (pocType == 1) {
        BitRead(1);
        SExpGolombRead();
        SExpGolombRead();
        // At most 255 offsets: a damaged count past the end of the data would
        // read nothing for ever.
        const ULONGLONG cycle = std::min<ULONGLONG>(UExpGolombRead(), 255);
        for (ULONGLONG i = 0; i < cycle && GetPos() < end; ++i) SExpGolombRead();
      }
      UExpGolombRead();  // num_ref_frames
      BitRead(1);
      const ULONGLONG widthMbs = UExpGolombRead() + 1, heightUnits = UExpGolombRead() + 1;
      const ULONGLONG frameMbsOnly = BitRead(1);
      h->width = DWORD(widthMbs * 16);
      // Sizes count whole macroblocks, and a height unit is two rows of them when the stream may
      // hold fields. Width 120 and height 34 with the flag clear give 1920x1088; cropping is not
      // applied.
      h->height = DWORD((2 - frameMbsOnly) * heightUnits * 16);
    } else if (header == 0x68) {
      ppsStart = unitStart;
      pendingPps = true;
    }
    // The fields above can end in the middle of a byte, while the search for the next start code
    // goes byte by byte.
    ByteAlign();
    // `end` may lie past the end of the data, where a read no longer moves on.
    while (GetPos() < end && BitRead(32, true) != 1) {
      const LONGLONG before = GetPos();
      BitRead(8);
      if (GetPos() == before) break;
    }
  }
  if (spsLength <= 0 || ppsLength <= 0) return false;
  if (!mt) return true;

  mt->ResetFormatBuffer();  // a media type filled before keeps no stale block
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Video);
  mt->SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
  mt->SetFormatType(&FORMAT_MPEG2Video);
  const int size = int(132 + spsLength + ppsLength);
  MPEG2VIDEOINFO* vi = reinterpret_cast<MPEG2VIDEOINFO*>(mt->AllocFormatBuffer(ULONG(size)));
  if (!vi) return false;
  std::memset(vi, 0, size_t(size));
  vi->hdr.dwPictAspectRatioX = h->width;
  vi->hdr.dwPictAspectRatioY = h->height;
  vi->hdr.bmiHeader.biSize = 40;
  vi->hdr.bmiHeader.biWidth = LONG(h->width);
  vi->hdr.bmiHeader.biHeight = LONG(h->height);
  vi->hdr.bmiHeader.biCompression = 0x31637661;  // avc1
  vi->cbSequenceHeader = DWORD(spsLength + ppsLength);
  vi->dwProfile = h->profile;
  vi->dwLevel = h->level;
  vi->dwFlags = 4;
  const LONGLONG resume = GetPos();
  BYTE* bytes = reinterpret_cast<BYTE*>(vi->dwSequenceHeader);
  // The sequence set goes first and the picture set second, whatever their order in the stream.
  // Each keeps its start code.
  Seek(spsStart);
  ByteRead(bytes, spsLength);
  Seek(ppsStart);
  ByteRead(bytes + spsLength, ppsLength);
  Seek(resume);
  return true;
}
