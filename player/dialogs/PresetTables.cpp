/*
 * Adds channels to and deletes them from the numbered presets in the application profile. Entries
 * lie in consecutive slots from 0, and MaxCH tells how many count, so both functions change the
 * slots first and MaxCH last.
 */
#include "PresetTables.h"

#include "ChannelListFill.h"
#include "ChannelLookup.h"

namespace {

// DeletePresetEntry moves exactly these fields. A field that AddChannelToPreset writes must also
// be listed here, or it stays behind in its old slot.
constexpr const WCHAR* kFields[] = {u"BName", u"SName", u"BRate", u"Freq"};

CString PresetSection(int preset) {
  CString section;
  section.Format(u"PRESET%d", preset);
  return section;
}

CString EntrySection(int preset, int index) {
  CString section;
  section.Format(u"PRESET%d\\CH%d", preset, index);
  return section;
}

CString Decimal(int value) {
  CString text;
  text.Format(u"%d", value);
  return text;
}

}  // namespace

BOOL AddChannelToPreset(int preset, int index) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || preset < 1 || preset > 3) return FALSE;
  const int count = (int)app->GetProfileInt(PresetSection(preset), u"MaxCH", 0);
  int frequency = 0, bitRate = 0;
  CString bname, sname;
  if (!GetChannelInfo(index, &frequency, &bname, &sname, &bitRate)) return FALSE;
  if (FindPresetChannel(preset, sname) >= 0) return FALSE;
  // The old count is the next free slot: with MaxCH 3 the channel goes to CH3 and MaxCH becomes 4.
  // A negative count is treated as an empty preset.
  const int slot = count < 0 ? 0 : count;
  const CString entry = EntrySection(preset, slot);
  app->WriteProfileString(entry, u"BName", bname);
  app->WriteProfileString(entry, u"SName", sname);
  app->WriteProfileString(entry, u"BRate", Decimal(bitRate));
  app->WriteProfileString(entry, u"Freq", Decimal(frequency));
  app->WriteProfileInt(PresetSection(preset), u"MaxCH", slot + 1);
  return TRUE;
}

void DeletePresetEntry(int preset, int index) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || preset < 1 || preset > 3) return;
  const int count = (int)app->GetProfileInt(PresetSection(preset), u"MaxCH", 0);
  // Copies upwards, so each slot is read before it is overwritten. Deleting entry 1 of 4 moves CH2
  // to CH1 and CH3 to CH2; the old CH3 stays stored but lies beyond the new MaxCH of 3.
  for (int k = index + 1; k < count && ChannelTableHasEntry(PresetSection(preset), k); ++k) {
    const CString from = EntrySection(preset, k), to = EntrySection(preset, k - 1);
    for (const WCHAR* field : kFields) app->WriteProfileString(to, field, app->GetProfileString(from, field, u""));
  }
  app->WriteProfileInt(PresetSection(preset), u"MaxCH", count - 1 > 0 ? count - 1 : 0);
}
