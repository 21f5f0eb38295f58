// Time Offset Table: the broadcast time that travels with the next audio packet.
#include "parse/ts_demux.h"

int TsParseTot(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length) {
  int offset = TsCollectSection(parser, &ts->totCollector, start, bytes, length);
  if (!offset) return 0;
  const BYTE* s = ts->totCollector.buffer.get() + offset;
  const int sectionLength = ((s[1] & 0x0F) << 8) | s[2];
  // The five bytes read below, two of date at s[3] and three of time at s[5], must lie inside the
  // section; another table or a shorter section leaves the last broadcast time and its flag
  // untouched.
  if (s[0] != 0x73 || sectionLength < 5) return 0;
  int year, month, day, hour, minute, second;
  MjdToDate(s + 3, &year, &month, &day);
  BcdToTime(s + 5, &hour, &minute, &second);
  ts->broadcastTime = {WORD(year), WORD(month), 0, WORD(day), WORD(hour), WORD(minute), WORD(second), 0};
  ts->newBroadcastTime = true;
  return 1;
}
