/*
 * Answers channel queries from the table that the stored region code selects: a built-in row of
 * RegionStationTable, or the application's profile for the scanned and preset tables. The code is
 * read again on each call, so an index is valid only while the region stays the same.
 * FindChannelByStationName searches the current table through GetChannelCount and GetChannelInfo,
 * while FindPresetChannel reads the preset it is given, whatever the region.
 */
#include "ChannelLookup.h"

#include "RegionTables.h"

namespace {

constexpr int kFirstPresetCode = -4;
constexpr int kLastPresetCode = -2;

int ReadProfileInt(LPCWSTR section, LPCWSTR entry, int fallback) {
  CWinApp* app = AfxGetApp();
  // Without an MFC application object there is no profile to read, so the fallback is the answer.
  return app == nullptr ? fallback : (int)app->GetProfileInt(section, entry, fallback);
}

CString ReadProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR fallback) {
  CWinApp* app = AfxGetApp();
  return app == nullptr ? CString(fallback) : app->GetProfileString(section, entry, fallback);
}

int ReadRegionCode() { return ReadProfileInt(u"Settings\\general", u"region", kRegionScanned); }

bool IsPresetCode(int code) { return code >= kFirstPresetCode && code <= kLastPresetCode; }
bool IsBuiltInCode(int code) { return code >= 0 && code < kRegionCount; }

// Section of a registry-held table: CHANNEL or PRESET1..3.
CString TableSection(int code) {
  if (code == kRegionScanned) return u"CHANNEL";
  CString section;
  // Code -4 gives PRESET1 and code -2 gives PRESET3.
  section.Format(u"PRESET%d", code + 5);
  return section;
}

// A row ends at its first empty name. The slot limit is tested first, so a full row is not read
// past its end.
int CountRowStations(int code) {
  int count = 0;
  while (count < kRegionSlots && RegionStationTable[code][count].stationName[0] != 0) ++count;
  return count;
}

int CountForCode(int code) {
  if (code == kRegionScanned || IsPresetCode(code)) return ReadProfileInt(TableSection(code), u"MaxCH", 0);
  if (IsBuiltInCode(code)) return CountRowStations(code);
  return 0;  // separators and unknown codes select no table
}

}  // namespace

int GetChannelCount() { return CountForCode(ReadRegionCode()); }

BOOL GetChannelInfo(int index, int* frequencyKHz, CString* bname, CString* sname, int* bitRate) {
  const int code = ReadRegionCode();
  // This also turns away codes without a table, whose count is 0. The outputs are left untouched
  // on FALSE.
  if (index < 0 || index >= CountForCode(code)) return FALSE;
  if (IsBuiltInCode(code)) {
    const RegionStationSlot& slot = RegionStationTable[code][index];
    *frequencyKHz = UhfChannelToKHz(slot.uhfChannel);
    *bname = slot.stationName;
    *sname = slot.stationName;
    *bitRate = 0;
    return TRUE;
  }
  CString section;
  section.Format(u"%s\\CH%d", (LPCWSTR)TableSection(code), index);
  *bname = ReadProfileString(section, u"BName", u"");
  *sname = ReadProfileString(section, u"SName", u"");
  *frequencyKHz = _wtoi(ReadProfileString(section, u"Freq", u""));
  *bitRate = _wtoi(ReadProfileString(section, u"BRate", u"0"));
  return TRUE;
}

int FindPresetChannel(int preset, const WCHAR* stationName) {
  if (preset < 1 || preset > 3 || stationName == nullptr) return -1;
  CString table;
  table.Format(u"PRESET%d", preset);
  const int count = ReadProfileInt(table, u"MaxCH", 0);
  for (int i = 0; i < count; ++i) {
    CString section;
    section.Format(u"PRESET%d\\CH%d", preset, i);
    // The names must be equal in full, including case and spaces; the first match wins.
    if (ReadProfileString(section, u"SName", u"") == stationName) return i;
  }
  return -1;
}

// Keeps the letters in their order: "ＮＨＫ総合" gives "ＮＨＫ".
CString KeepFullWidthCapitals(const CString& text) {
  CString caps;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text[i];
    if (c >= 0xFF21 && c <= 0xFF39) caps.AppendChar(c);
  }
  return caps;
}

int FindChannelByStationName(CString station) {
  if (station.IsEmpty()) return -1;
  WCHAR first = station[0];
  CString caps = KeepFullWidthCapitals(station);
  if (caps == u"ＴＯＫＹＯＭＸ") {
    caps = u"ＭＸ";
    // The search below starts from this character, so it has to follow the replaced capitals.
    first = caps[0];
  }
  station.Remove(u' ');
  // The station text ends in a character that takes no part (a line end in iEPG files).
  const int compareLength = station.GetLength() > 0 ? station.GetLength() - 1 : 0;

  const int count = GetChannelCount();
  for (int i = 0; i < count; ++i) {
    int frequency = 0, bitRate = 0;
    CString bname, sname;
    if (!GetChannelInfo(i, &frequency, &bname, &sname, &bitRate)) continue;
    int lastHit = -1;
    // Each place where the first character occurs is tried, because the station may stand inside a
    // longer name. The last place is kept for the capitals test.
    for (int p = sname.Find(first); p >= 0; p = sname.Find(first, p + 1)) {
      lastHit = p;
      if (sname.Mid(p, compareLength) == station.Left(compareLength) && sname.GetLength() - p >= compareLength) return i;
    }
    // Second chance when the full text differs: the capitals alone must stand at the last place
    // found. ＮＨＫ is excluded, since those letters would accept the first channel that carries
    // them, whichever one was meant.
    if (lastHit >= 0 && !caps.IsEmpty() && caps != u"ＮＨＫ" && sname.Mid(lastHit, caps.GetLength()) == caps) return i;
  }
  return -1;
}
