// Lookups in the PAT program list and the PMT list.
#include <cstring>

#include "parse/ts_demux.h"

int TsFindProgram(TsDemuxer* ts, int programNumber) {
  for (size_t i = 0; i < ts->programs.size(); ++i)
    if (ts->programs[i].programNumber == programNumber) return int(i);
  return -1;
}

// Gives the program number, not an index. 0 is a possible answer, since TsParsePat also stores an
// entry for program 0, so a miss has to be tested as -1.
int TsProgramForPmtPid(TsDemuxer* ts, int pid) {
  for (const TsProgram& p : ts->programs)
    if (p.pmtPid == pid) return p.programNumber;
  return -1;
}

int TsFindPmt(TsDemuxer* ts, int programNumber) {
  for (size_t i = 0; i < ts->pmts.size(); ++i)
    if (ts->pmts[i]->programNumber == programNumber) return int(i);
  return -1;
}

int TsFindPmtStream(TsPmt* pmt, int pid) {
  for (size_t i = 0; i < pmt->streams.size(); ++i)
    if (pmt->streams[i].pid == pid) return int(i);
  return -1;
}

// A programNumber of 0 accepts every program; any other value limits the search to that one.
int TsProgramForPid(TsDemuxer* ts, int pid, int programNumber) {
  for (const auto& pmt : ts->pmts) {
    if (pmt->streams.empty()) return -1;
    if (programNumber != 0 && pmt->programNumber != programNumber) continue;
    if (TsFindPmtStream(pmt.get(), pid) >= 0) return pmt->programNumber;
  }
  return -1;
}

namespace {
// The PID's PMT entry: first in the selected program's PMT, else in the
// first PMT that lists it.
TsPmtStream* FindPmtEntry(TsDemuxer* ts, int pid) {
  int selected = TsFindPmt(ts, ts->selectedProgram);
  if (selected >= 0) {
    TsPmt* pmt = ts->pmts[size_t(selected)].get();
    int i = TsFindPmtStream(pmt, pid);
    // The result points into the PMT's streams vector and is good only until TsParsePmt adds an
    // entry there.
    if (i >= 0) return &pmt->streams[size_t(i)];
  }
  for (const auto& pmt : ts->pmts) {
    int i = TsFindPmtStream(pmt.get(), pid);
    if (i >= 0) return &pmt->streams[size_t(i)];
  }
  return nullptr;
}
}  // namespace

int TsPmtTypeForPid(TsParser*, TsDemuxer* ts, int pid) {
  TsPmtStream* s = FindPmtEntry(ts, pid);
  return s ? s->type : -1;
}

const char* TsPmtLanguageForPid(TsParser*, TsDemuxer* ts, int pid) {
  TsPmtStream* s = FindPmtEntry(ts, pid);
  // nullptr means that no PMT lists the PID.
  return s ? s->language : nullptr;
}

// The answers are 1 and -1, never 0, so a caller must compare the result rather than use it as a
// truth value. Only the first three characters count.
int TsPidMatchesLanguage(TsDemuxer* ts, int pid, const char* language) {
  for (const auto& pmt : ts->pmts) {
    if (pmt->streams.empty()) return -1;
    for (const TsPmtStream& s : pmt->streams)
      if (s.pid == pid && std::strncmp(s.language, language, 3) == 0) return 1;
  }
  return -1;
}
