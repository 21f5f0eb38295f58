/*
 * Maps input FourCCs to codec ids and keeps the ordered list of output formats on offer. Both list
 * builders start from an empty list: buildOutputList() honours the switches, while
 * reorderOutputsForInput() puts the input's own format first and then adds the others. reset()
 * restores the defaults and ends by building the switched list.
 */
#include "TglobalSettingsVideo.h"

#include <algorithm>

#include "dshow/uuids.h"

namespace {

// These values index both kFormats and outputSwitches, so the table rows and the switches must
// keep this order.
enum OutputSwitch { kYV12, kYUY2, kYVYU, kUYVY, kRGB32, kRGB24, kRGB555, kRGB565, kSwitchCount };

const OutputFormat kFormats[kSwitchCount] = {
    {makeFourCC('Y', 'V', '1', '2'), MEDIASUBTYPE_YV12, 12}, {makeFourCC('Y', 'U', 'Y', '2'), MEDIASUBTYPE_YUY2, 16},
    {makeFourCC('Y', 'V', 'Y', 'U'), MEDIASUBTYPE_YVYU, 16}, {makeFourCC('U', 'Y', 'V', 'Y'), MEDIASUBTYPE_UYVY, 16},
    {0, MEDIASUBTYPE_RGB32, 32},                            {0, MEDIASUBTYPE_RGB24, 24},
    {0, MEDIASUBTYPE_RGB555, 16},                           {0, MEDIASUBTYPE_RGB565, 16},
};

// The order the list is offered in.
constexpr OutputSwitch kOfferOrder[] = {kYUY2, kYV12, kYVYU, kUYVY, kRGB32, kRGB24, kRGB555, kRGB565};
// The order behind an uncompressed input's own format.
constexpr OutputSwitch kRawOrder[] = {kYUY2, kYVYU, kUYVY, kYV12, kRGB32, kRGB24, kRGB555, kRGB565};

struct RawCodec {
  char upper[5];
  int codec;
  bool yuv;
};
constexpr RawCodec kRawCodecs[] = {
    {"YV12", CODEC_ID_RAW_YV12, true},  {"YUY2", CODEC_ID_RAW_YUY2, true},   {"YVYU", CODEC_ID_RAW_YVYU, true},
    {"UYVY", CODEC_ID_RAW_UYVY, true},  {"RGB2", CODEC_ID_RAW_RGB24, false}, {"RGB3", CODEC_ID_RAW_RGB32, false},
    {"RGB5", CODEC_ID_RAW_RGB555, false}, {"RGB6", CODEC_ID_RAW_RGB565, false},
};

// Lowers only A to Z, so YV12 becomes yv12 with its digits unchanged.
DWORD fourccOf(const char* s, bool lower) {
  auto c = [&](char ch) { return lower && ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
  return makeFourCC(c(s[0]), c(s[1]), c(s[2]), c(s[3]));
}

// Answers -1 for a codec that has no output format of its own, such as H.264.
int switchOfCodec(int codecId) {
  switch (codecId) {
    case CODEC_ID_RAW_YUY2: return kYUY2;
    case CODEC_ID_RAW_RGB24: return kRGB24;
    case CODEC_ID_RAW_RGB32: return kRGB32;
    case CODEC_ID_RAW_RGB555: return kRGB555;
    case CODEC_ID_RAW_RGB565: return kRGB565;
    case CODEC_ID_RAW_YV12: return kYV12;
    case CODEC_ID_RAW_YVYU: return kYVYU;
    case CODEC_ID_RAW_UYVY: return kUYVY;
    default: return -1;
  }
}

}  // namespace

TglobalSettingsVideo::TglobalSettingsVideo(const InstallPaths* paths, int flags) : TglobalSettings(paths, flags) {
  reset();
}

void TglobalSettingsVideo::reset() {
  unusedFlags[0] = unusedFlags[1] = 0;
  marginMode = 0;
  flag1309 = 0;
  std::fill(std::begin(outputSwitches), std::end(outputSwitches), 1);
  h264 = 1;
  rawFormats = RAW_NONE;
  targetAspectX = targetAspectY = 0;
  captionFont = {u"MS PGothic", {1, 0, 17, 50, 400, 0xFF80, 18, 15, 0}, u"14 1522 1520 1521"};
  grabEveryPicture = 1;
  snapshotArea = 0;
  snapshotFolder.Empty();
  snapshotPrefix.Empty();
  snapshotDigits = 3;
  snapshotFormat = 1;
  snapshotMode = 1;
  snapshotNumber = rangeStart = rangeEnd = 0;
  snapshotQuality = 50;
  // Comes last because it reads the switches set above.
  buildOutputList();
}

void TglobalSettingsVideo::buildOutputList() {
  outputs.clear();
  for (OutputSwitch s : kOfferOrder)
    if (outputSwitches[s]) outputs.push_back(kFormats[s]);
}

// RGB24 input, for example, gives RGB24, YUY2, YVYU, UYVY, YV12, RGB32, RGB555, RGB565. An input
// without its own format gets plain kRawOrder. The switches are not consulted.
void TglobalSettingsVideo::reorderOutputsForInput(int codecId) {
  outputs.clear();
  const int own = switchOfCodec(codecId);
  if (own >= 0) outputs.push_back(kFormats[own]);
  for (OutputSwitch s : kRawOrder)
    if (s != own) outputs.push_back(kFormats[s]);
}

int TglobalSettingsVideo::codecId(DWORD fourcc) const {
  // RAW_NONE turns down every FourCC, H.264 included, and it is the value reset() leaves.
  if (rawFormats == RAW_NONE) return CODEC_ID_NONE;
  if (fourcc == fourccOf("H264", false) || fourcc == fourccOf("H264", true))
    return h264 && !(modeFlags & MODE_FLAG_RAW_INPUT) ? CODEC_ID_H264 : CODEC_ID_NONE;
  for (const RawCodec& raw : kRawCodecs) {
    const DWORD upper = fourccOf(raw.upper, false), lower = fourccOf(raw.upper, true);
    // Only all-upper or all-lower spellings match; a mixed one such as Yv12 ends up as
    // CODEC_ID_NONE.
    if (fourcc != upper && fourcc != lower) continue;
    // rawFormats holds either a small selector or a single FourCC in upper or lower case: RAW_YUV
    // accepts UYVY but not RGB2.
    const bool selected = rawFormats == RAW_ALL || rawFormats == (raw.yuv ? DWORD(RAW_YUV) : DWORD(RAW_RGB)) ||
                          rawFormats == upper || rawFormats == lower;
    return selected ? raw.codec : CODEC_ID_NONE;
  }
  return CODEC_ID_NONE;
}
