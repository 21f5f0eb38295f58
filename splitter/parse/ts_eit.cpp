// Event Information Table, present/following: each short event becomes one
// EC_EPG_EVENT carrying an EpgEventData.
#include <cstring>

#include "com/oleauto.h"
#include "parse/splitter_events.h"
#include "parse/splitter_trace.h"
#include "parse/ts_demux.h"

namespace {

// TsParseEit stops at the first section with another table id.
const int kEitPresentFollowing = 0x4E;

// Stores the low byte first whatever the alignment of p: 0x1234 becomes 34 12.
void PutWord(BYTE* p, int v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}

// Decoded once per event and shared by the short-event descriptors in its loop.
struct EventTimes {
  int year, month, day, hour, minute, second;
  int durationHours, durationMinutes, durationSeconds;
};

// Sends one short-event descriptor. Name and text lengths are cut to what
// the descriptor holds.
void SendShortEvent(TsParser* parser, const BYTE* body, int len, const EventTimes& t, DWORD index) {
  // The body is three language bytes, a name length, the name, a text length and the text, so five
  // bytes are the least it can hold. With len 20 and a stated name length of 30, the name is cut
  // to 15, the text length is read from body[19], the last byte, and the text is cut to 0.
  if (len < 5) return;
  int nameLength = body[3];
  if (nameLength > len - 5) nameLength = len - 5;
  const BYTE* name = body + 4;
  int textLength = body[4 + nameLength];
  if (textLength > len - 5 - nameLength) textLength = len - 5 - nameLength;
  const BYTE* text = body + 5 + nameLength;

  const int total = nameLength + textLength + EpgEventData::kFixedBytes;
  // The BSTRs serve as counted byte blocks, not as text: the first holds the 4-byte index, the
  // second the event record.
  BSTR param1 = SysAllocStringByteLen(nullptr, 4);
  BSTR param2 = SysAllocStringByteLen(nullptr, UINT(total));
  // SysFreeString accepts null, so both can be freed when only one allocation failed.
  if (!param1 || !param2) {
    SysFreeString(param1);
    SysFreeString(param2);
    return;
  }
  std::memcpy(param1, &index, 4);
  BYTE* e = reinterpret_cast<BYTE*>(param2);
  std::memset(e, 0, size_t(total));
  PutWord(e + EpgEventData::kSize, total);
  PutWord(e + EpgEventData::kYear, t.year);
  e[EpgEventData::kMonth] = BYTE(t.month);
  e[EpgEventData::kDay] = BYTE(t.day);
  e[EpgEventData::kHour] = BYTE(t.hour);
  e[EpgEventData::kMinute] = BYTE(t.minute);
  e[EpgEventData::kSecond] = BYTE(t.second);
  e[EpgEventData::kDurationHours] = BYTE(t.durationHours);
  e[EpgEventData::kDurationMinutes] = BYTE(t.durationMinutes);
  e[EpgEventData::kDurationSeconds] = BYTE(t.durationSeconds);
  std::memcpy(e + EpgEventData::kLanguage, body, 3);
  PutWord(e + EpgEventData::kNameLength, nameLength);
  PutWord(e + EpgEventData::kTextLength, textLength);
  std::memcpy(e + EpgEventData::kName, name, size_t(nameLength));
  // The extra 1 leaves a zero byte between name and text, which the memset above has put there.
  std::memcpy(e + EpgEventData::kName + nameLength + 1, text, size_t(textLength));

  ISplitterParseOwner* owner = parser->Owner();
  // After NotifyEvent the strings are no longer freed here, as they travel with the event. Without
  // an owner they have to be released at once.
  if (owner) {
    owner->NotifyEvent(EC_EPG_EVENT, reinterpret_cast<LONG_PTR>(param1), reinterpret_cast<LONG_PTR>(param2));
  } else {
    SysFreeString(param1);
    SysFreeString(param2);
  }
}

// The events of one section; s holds end bytes.
bool ParseEvents(TsParser* parser, TsDemuxer* ts, const BYTE* s, int end, int sectionLength) {
  // Counts short events over the whole section, not per event. It is added to the section number,
  // so the first one in section 1 gets index 1 and the second gets 2.
  int counter = 0;
  // Events start after the 14 header bytes, and each has 12 fixed bytes that must lie within end.
  // The first test stops at the CRC: with sectionLength 100 the section takes 103 bytes, its CRC
  // begins at 99, and pos has to stay below 99.
  for (int pos = 14; pos + 1 < sectionLength && pos + 12 <= end;) {
    const int eventId = (s[pos] << 8) | s[pos + 1];
    int index = TsFindEitEvent(ts, eventId);
    // An event id seen before keeps its entry and only has its start time replaced, so repeats do
    // not lengthen the list.
    if (index < 0) {
      ts->eitEvents.push_back({WORD(eventId), {}});
      index = int(ts->eitEvents.size()) - 1;
    }
    std::memcpy(ts->eitEvents[size_t(index)].startTime, s + pos + 2, 5);
    EventTimes t;
    // The start is two date bytes followed by three BCD time bytes; the duration is three more BCD
    // bytes.
    MjdToDate(s + pos + 2, &t.year, &t.month, &t.day);
    BcdToTime(s + pos + 4, &t.hour, &t.minute, &t.second);
    BcdToTime(s + pos + 7, &t.durationHours, &t.durationMinutes, &t.durationSeconds);
    const int loopLength = ((s[pos + 10] & 0x0F) << 8) | s[pos + 11];
    int d = pos + 12;
    int dend = d + loopLength < end ? d + loopLength : end;
    while (dend - d > 2) {
      const int tag = s[d], len = s[d + 1];
      // A descriptor that claims more than the loop holds ends this event's loop.
      if (d + 2 + len > dend) break;
      switch (tag) {
        case 0x4D:
          SendShortEvent(parser, s + d + 2, len, t, DWORD(ts->eit.sectionNumber + counter));
          ++counter;
          break;
        case 0x54:
        case 0xC1:
          break;
        case 0x50: SplitterTrace("PARSE_EIT : Component descriptor : 0x%x\n", tag); break;
        case 0xC4: SplitterTrace("PARSE_EIT : Audio Component descriptor : 0x%x\n", tag); break;
        default: SplitterTrace("PARSE_EIT : UNKNOWN descriptor : 0x%x\n", tag);
      }
      d += 2 + len;
    }
    // Steps by the stated loop length rather than by d, so an early break above does not misplace
    // the next event.
    pos += 12 + loopLength;
  }
  return true;
}

}  // namespace

int TsFindEitEvent(TsDemuxer* ts, int eventId) {
  for (size_t i = 0; i < ts->eitEvents.size(); ++i)
    if (ts->eitEvents[i].eventId == eventId) return int(i);
  return -1;
}

// Returns 0 while the section is still being collected or when another table turns up, otherwise
// 1. The collected buffer may hold several sections back to back, and the loop walks them all.
int TsParseEit(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length) {
  int offset = TsCollectSection(parser, &ts->eitCollector, start, bytes, length);
  if (!offset) return 0;
  const int collected = ts->eitCollector.collected;
  if (collected <= 38) return 1;
  const BYTE* buf = ts->eitCollector.buffer.get();
  while (true) {
    const BYTE* s = buf + offset;
    if (s[0] != kEitPresentFollowing) return 0;
    TsTableHeader& h = ts->eit;
    h.tableId = s[0];
    h.sectionSyntax = s[1] >> 7;
    h.currentNext = s[5] & 1;
    h.id = WORD((s[3] << 8) | s[4]);
    h.sectionNumber = s[6];
    h.sectionLength = WORD(((s[1] & 0x0F) << 8) | s[2]);
    if (h.sectionNumber == 0xFF) return 1;
    const BYTE version = (s[5] >> 1) & 0x1F;
    h.version = version;
    // Tables are repeated constantly, so a section already marked for the current version is not
    // sent again.
    if (!(version == ts->eitVersion && ts->eitSeen[h.sectionNumber])) {
      // Only section 0 takes over a new version. If it goes from 3 to 4, section 0 clears the
      // marks and stores 4, and section 1 is then parsed once more.
      if (h.sectionNumber == 0) {
        std::memset(ts->eitSeen, 0, sizeof(ts->eitSeen));
        ts->eitVersion = version;
      }
      h.lastSectionNumber = s[7];
      ts->eitSeen[h.sectionNumber] = 1;
      if (h.sectionLength > 15) {
        int end = collected - offset;
        if (end > h.sectionLength + 3) end = h.sectionLength + 3;
        ParseEvents(parser, ts, s, end, h.sectionLength);
      }
    }
    // The length field counts the bytes after itself, and the three bytes up to its end are added
    // here.
    const int next = offset + h.sectionLength + 3;
    if (collected <= next + 38) return 1;
    offset = next;
  }
}
