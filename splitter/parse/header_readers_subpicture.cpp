// Subpicture streams: recognised by their container alone; no format block.
#include "dshow/uuids.h"
#include "parse/splitter_reader.h"

namespace {

// DEFINE_GUID emits a real definition only in a source that includes initguid.h first; elsewhere
// it only declares the name.
DEFINE_GUID(MEDIASUBTYPE_SVCD_SUBPICTURE, 0xDA5B82EE, 0x6BD2, 0x426F, 0xBF, 0x1E, 0x30, 0x11, 0x2D, 0xA7, 0x8A, 0xE1);
DEFINE_GUID(MEDIASUBTYPE_CVD_SUBPICTURE, 0x7B57308F, 0x5154, 0x4C36, 0xB9, 0x03, 0x52, 0xFE, 0x76, 0xE1, 0x84, 0xFC);
DEFINE_GUID(MEDIATYPE_PS2_SUBTITLE, 0xE487EB08, 0x6B26, 0x4BE9, 0x9D, 0xD3, 0x99, 0x34, 0x34, 0xD3, 0x13, 0xFD);
DEFINE_GUID(MEDIASUBTYPE_PS2_SUBTITLE, 0x4F3D3D21, 0x6D7C, 0x4F73, 0xAA, 0x05, 0xE3, 0x97, 0xB5, 0xEA, 0xE0, 0xAA);

// The four readers below differ only in the major type and subtype they pass in. Nothing is read
// from the stream, so the result is always true. With a null mt only the first byte of header is
// written; header itself must not be null.
bool Subpicture(BYTE* header, CMediaType* mt, const GUID& major, const GUID& subtype) {
  *header = 0;
  if (mt) {
    mt->ResetFormatBuffer();  // a media type filled before keeps no stale block
    // In the DirectShow base classes this zeroes the structure without freeing the format block,
    // so the reset has to come first or the block would leak.
    mt->InitMediaType();
    mt->SetType(&major);
    mt->SetSubtype(&subtype);
    mt->SetFormatType(&FORMAT_None);
  }
  return true;
}

}  // namespace

bool CSplitterHeaderReader::ReadDvdSubpicture(BYTE* header, CMediaType* mt) {
  return Subpicture(header, mt, MEDIATYPE_Video, MEDIASUBTYPE_DVD_SUBPICTURE);
}
bool CSplitterHeaderReader::ReadSvcdSubpicture(BYTE* header, CMediaType* mt) {
  return Subpicture(header, mt, MEDIATYPE_Video, MEDIASUBTYPE_SVCD_SUBPICTURE);
}
bool CSplitterHeaderReader::ReadCvdSubpicture(BYTE* header, CMediaType* mt) {
  return Subpicture(header, mt, MEDIATYPE_Video, MEDIASUBTYPE_CVD_SUBPICTURE);
}
// Unlike the three readers above, this one passes a major type of its own instead of
// MEDIATYPE_Video.
bool CSplitterHeaderReader::ReadPs2Subtitle(BYTE* header, CMediaType* mt) {
  return Subpicture(header, mt, MEDIATYPE_PS2_SUBTITLE, MEDIASUBTYPE_PS2_SUBTITLE);
}
