// PAT, NIT and PMT. Every loop is bounded by the section as collected: a
// length field never makes a read leave the section's bytes.
#include <cstring>

#include "parse/splitter_trace.h"
#include "parse/ts_demux.h"

namespace {

// Takes the low 12 bits of two bytes, as the table length fields hold them: B0 0D gives 13.
int Bits12(const BYTE* p) { return ((p[0] & 0x0F) << 8) | p[1]; }
int Bits13(const BYTE* p) { return ((p[0] & 0x1F) << 8) | p[1]; }
int Word(const BYTE* p) { return (p[0] << 8) | p[1]; }

// Reads s[0] to s[7], so the caller has to make sure of eight bytes first.
void ReadTableHeader(const BYTE* s, TsTableHeader* h) {
  h->tableId = s[0];
  h->sectionSyntax = s[1] >> 7;
  h->sectionLength = WORD(Bits12(s + 1));
  h->id = WORD(Word(s + 3));
  h->version = (s[5] >> 1) & 0x1F;
  h->currentNext = s[5] & 1;
  h->sectionNumber = s[6];
  h->lastSectionNumber = s[7];
}

// Bytes of the section that lie inside the collector: its length field,
// cut to what was collected.
int SectionEnd(const TsSectionCollector& c, int offset) {
  // The length field counts from behind itself, hence the 3 bytes added for table id and length.
  // The result is a position in the collector's buffer, and the callers take offset off again to
  // get a length.
  int end = offset + 3 + Bits12(c.buffer.get() + offset + 1);
  return end < c.collected ? end : c.collected;
}

// A section is used only when its CRC_32 holds: weak reception damages
// tables as it damages everything else.
bool SectionIsWhole(const BYTE* section, int end) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Fuzzed input would almost never reach the table parsers past a CRC.
  (void)section;
  (void)end;
  return true;
#else
  const int length = 3 + Bits12(section + 1);
  // A section cut short by SectionEnd fails the length test. 12 is the eight header bytes plus the
  // CRC, and the CRC run over a section together with its own CRC_32 comes to 0.
  return length == end && length >= 12 && TsSectionCrc32(section, length) == 0;
#endif
}

// A program already known only gets its new PMT PID, so repeated PATs do not lengthen the list;
// programs a later PAT leaves out stay in it.
void AddProgram(TsDemuxer* ts, int programNumber, int pmtPid) {
  int i = TsFindProgram(ts, programNumber);
  if (i >= 0)
    ts->programs[size_t(i)].pmtPid = WORD(pmtPid);
  else
    ts->programs.push_back({WORD(programNumber), WORD(pmtPid)});
}

const int kOneSegPmtPidBase = 0x1FC8;

}  // namespace

int TsParsePat(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length) {
  int offset = TsCollectSection(parser, &ts->patCollector, start, bytes, length);
  if (!offset) return 0;
  const BYTE* s = ts->patCollector.buffer.get() + offset;
  const int end = SectionEnd(ts->patCollector, offset) - offset;
  if (s[0] != 0x00 || end < 8 || !SectionIsWhole(s, end)) return 0;
  ReadTableHeader(s, &ts->pat);
  // Behind the length field come five more header bytes and, at the end, four of CRC, which leaves
  // section_length - 9 for entries of four bytes: 17 gives two programs.
  const int entries = (ts->pat.sectionLength - 9) / 4;
  for (int i = 0; i < entries && 8 + 4 * i + 4 <= end; ++i) {
    const BYTE* e = s + 8 + 4 * i;
    AddProgram(ts, Word(e), Bits13(e + 2));
  }
  return 1;
}

int TsParseNit(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length) {
  int offset = TsCollectSection(parser, &ts->nitCollector, start, bytes, length);
  if (!offset) return 0;
  const BYTE* s = ts->nitCollector.buffer.get() + offset;
  const int end = SectionEnd(ts->nitCollector, offset) - offset;
  if (s[0] != 0x40 || end < 10 || !SectionIsWhole(s, end)) return 0;
  ReadTableHeader(s, &ts->nit);
  int pos = 10 + Bits12(s + 8);  // behind the network descriptors
  if (pos + 2 > end) return 1;
  int loopEnd = pos + 2 + Bits12(s + pos);
  if (loopEnd > end) loopEnd = end;
  pos += 2;
  while (loopEnd - pos >= 6) {
    // Each transport stream entry has six fixed bytes, the last two holding the length of its
    // descriptors. The end is cut to the loop, and pos still moves on by at least 6 in each round.
    int descEnd = pos + 6 + Bits12(s + pos + 4);
    if (descEnd > loopEnd) descEnd = loopEnd;
    for (int d = pos + 6; d + 2 <= descEnd;) {
      const int tag = s[d], len = s[d + 1];
      if (d + 2 + len > descEnd) break;
      if (tag == 0x41) {  // service list
        for (int k = 0; k + 3 <= len; k += 3) {
          const int serviceId = Word(s + d + 2 + k);
          // The PMT PID follows from the low three bits of the service id: 0x0402 gives 0x1FCA.
          // The PID also serves as program number here, which lets TsParse route the PMT without a
          // PAT and keeps a repeated NIT from adding it twice.
          const int pmtPid = kOneSegPmtPidBase + (serviceId & 7);
          if (TsFindProgram(ts, pmtPid) < 0) ts->programs.push_back({WORD(pmtPid), WORD(pmtPid)});
        }
      }
      d += 2 + len;
    }
    pos = descEnd;
  }
  return 1;
}

void TsBindDemuxStream(TsParser* parser, DemuxStream* ds, int pid) {
  if (!ds || ds->id == pid) return;
  ds->id = pid;
  ISplitterParseOwner* owner = parser->Owner();
  // The track number follows only when the owner has remapped the pin; ds->id has changed either
  // way.
  if (owner && owner->RemapOutputPin(DWORD(ds->trackNumber), DWORD(pid))) ds->trackNumber = pid;
}

// The caller sets type to 6 for stream type 6 and to TS_TYPE_NONE otherwise; descriptors refine
// it, and the outcome counts only for stream type 6. Returns -1 at a descriptor that runs past the
// list, keeping what earlier ones set.
int TsParseEsDescriptors(TsPmtStream* stream, const BYTE* bytes, int length) {
  int pos = 0;
  while (length - pos >= 3) {
    const int tag = bytes[pos], len = bytes[pos + 1];
    const BYTE* body = bytes + pos + 2;
    if (len > length - pos - 2) return -1;
    switch (tag) {
      case 0x6A:  // AC-3
        if (stream->type == 6) stream->type = TS_AUDIO_A52;
        break;
      case 0x59:  // subtitling
        SplitterTrace("Subtitling Descriptor\n");
        if (len >= 8) {
          std::memcpy(stream->language, body, 3);
          const int t = body[3];
          stream->type = ((t >= 0x10 && t <= 0x13) || (t >= 0x20 && t <= 0x23)) ? TS_SUB_DVB : TS_TYPE_NONE;
        }
        break;
      case 0x50:  // component
        SplitterTrace("Component Descriptor\n");
        if (len >= 6) std::memcpy(stream->language, body + 3, 3);
        break;
      case 0x54:
        SplitterTrace("Audio Component Descriptor\n");
        if (len >= 6) std::memcpy(stream->language, body + 3, 3);
        break;
      case 0x52:  // stream identifier
        break;
      case 0xFD:  // data component
        if (len >= 2) {
          SplitterTrace("Data Component Descriotr : data_component_id(0x%X%x)\n", body[0], body[1]);
          SplitterTrace("additional_info : ");
          for (int i = 2; i < len; ++i) SplitterTrace("%02X ", body[i]);
          SplitterTrace("\n");
        }
        break;
      case 0x0A:  // ISO 639 language
        if (len >= 3) {
          std::memcpy(stream->language, body, 3);
          SplitterTrace("Language Descriptor: %s\n", stream->language);
        }
        break;
      case 0x05:  // registration
        SplitterTrace("Registration Descriptor\n");
        if (len >= 4) {
          std::memcpy(stream->formatIdentifier, body, 4);
          // Any identifier but AC-3 takes the 6 away, so TsParsePmt does not go on to treat the
          // stream as captions.
          stream->type = std::memcmp(body, "AC-3", 4) == 0 ? TS_AUDIO_A52 : TS_TYPE_NONE;
        }
        break;
      case 0x1E:  // SL
        if (len >= 2) stream->mp4EsId = WORD(Word(body));
        break;
      default:
        SplitterTrace("Unknown descriptor 0x%x, SKIPPING\n", tag);
    }
    pos += 2 + len;
  }
  return 1;
}

void TsParseProgramDescriptors(TsParser* parser, int length, TsPmt* pmt, const BYTE* bytes, int bytesLength) {
  if (length > bytesLength) length = bytesLength;
  int pos = 0;
  while (length - pos >= 2 && bytes[pos + 1] <= length - pos - 2) {
    const int tag = bytes[pos], len = bytes[pos + 1];
    const BYTE* body = bytes + pos + 2;
    if (tag == 0x1D && len >= 2) {  // IOD
      // The descriptors start at the second byte when that is 2, otherwise one byte later; len >=
      // 2 keeps the remaining length from going negative.
      const int from = body[1] == 2 ? 1 : 2;
      Mp4ParseDescriptors(parser, pmt, body + from, len - from, nullptr);
    } else if (tag == 0x50) {
      SplitterTrace("Component Descriptor\n");
    }
    pos += 2 + len;
  }
}

int TsParsePmt(TsParser* parser, TsDemuxer* ts, int programNumber, int pid, int start, const BYTE* bytes,
               int length) {
  int index = TsFindPmt(ts, programNumber);
  // The record is made before a section is complete because the collector sits in it. TsParse
  // passes program number 1 for every PMT PID, so they share one record.
  if (index < 0) {
    ts->pmts.push_back(std::make_unique<TsPmt>());
    ts->pmts.back()->programNumber = WORD(programNumber);
    index = int(ts->pmts.size()) - 1;
  }
  TsPmt* pmt = ts->pmts[size_t(index)].get();
  int offset = TsCollectSection(parser, &pmt->collector, start, bytes, length);
  if (!offset) return 0;
  const BYTE* s = pmt->collector.buffer.get() + offset;
  const int end = SectionEnd(pmt->collector, offset) - offset;
  if (s[0] != 0x02 || end < 12) return -1;
  if (!SectionIsWhole(s, end)) return 0;
  const BYTE version = (s[5] >> 1) & 0x1F;
  // A new copy of the PMT PID's table is read again when its content
  // changed, even where the version did not; the sections of other PMT
  // PIDs that share this record replace it only with a new version.
  const DWORD crc = DWORD(Word(s + end - 4)) << 16 | DWORD(Word(s + end - 2));
  if (version == pmt->version && (pid != pmt->sectionPid || crc == pmt->crc)) return 1;
  pmt->sectionPid = WORD(pid);
  pmt->crc = crc;

  pmt->tableId = s[0];
  pmt->sectionSyntax = s[1] >> 7;
  pmt->sectionLength = WORD(Bits12(s + 1));
  pmt->version = version;
  pmt->currentNext = s[5] & 1;
  pmt->sectionNumber = s[6];
  pmt->lastSectionNumber = s[7];
  pmt->pcrPid = WORD(Bits13(s + 8));
  pmt->programInfoLength = WORD(Bits12(s + 10));
  // Nine bytes follow the length field before the program descriptors start, so a larger value
  // cannot fit in the section.
  if (pmt->programInfoLength > pmt->sectionLength - 9) return -1;
  if (pmt->programInfoLength)
    TsParseProgramDescriptors(parser, pmt->programInfoLength, pmt, s + 12, end - 12);

  Demuxer* demuxer = parser->m_demuxer;
  int pos = 12 + pmt->programInfoLength;
  // 13 is those nine bytes plus the CRC. With section_length 23 and no program descriptors the
  // loop runs from 12 to 22, room for two streams without descriptors, and the CRC stays outside.
  int loopEnd = pos + (pmt->sectionLength - pmt->programInfoLength - 13);
  if (loopEnd > end) loopEnd = end;
  while (loopEnd - pos >= 5) {
    const int streamType = s[pos];
    const int esPid = Bits13(s + pos + 1);
    const int esInfoLength = Bits12(s + pos + 3);
    int si = TsFindPmtStream(pmt, esPid);
    if (si < 0) {
      pmt->streams.emplace_back();
      si = int(pmt->streams.size()) - 1;
    }
    // Taken only after emplace_back, which may move the vector's elements.
    TsPmtStream* ps = &pmt->streams[size_t(si)];
    ps->pid = WORD(esPid);
    ps->esInfoLength = WORD(esInfoLength);
    if (esInfoLength > loopEnd - pos - 5) return -1;
    ps->type = streamType == 6 ? 6 : TS_TYPE_NONE;
    TsParseEsDescriptors(ps, s + pos + 5, esInfoLength);

    TsStreamType type = TS_TYPE_NONE;
    DemuxStream* bind = nullptr;
    switch (streamType) {
      case 0x06:
        // Private PES data that no descriptor identified is taken as captions.
        type = ps->type == 6 ? TS_SUB_CAPTION : ps->type;
        bind = demuxer ? demuxer->caption : nullptr;
        break;
      case 0x0D: type = TS_DATA_CAROUSEL; break;
      case 0x0F:
      case 0x11:
        type = TS_AUDIO_AAC;
        bind = demuxer ? demuxer->audio : nullptr;
        break;
      case 0x12: type = TS_SL_PES; break;
      case 0x13: type = TS_SL_SECTION; break;
      case 0x1B:
        type = TS_VIDEO_H264;
        bind = demuxer ? demuxer->video : nullptr;
        break;
      default: type = TS_TYPE_NONE;
    }
    ps->type = type;
    if (bind) TsBindDemuxStream(parser, bind, esPid);
    TsEsStream* es = ts->pids[esPid].get();
    if (!es) es = TsNewEsStream(ts, esPid);
    // The type also goes into the PID's own record, made above if no packet of the PID has come
    // yet; when memory runs out this step is left out.
    if (es) es->type = type;
    pos += esInfoLength + 5;
  }
  return 1;
}
