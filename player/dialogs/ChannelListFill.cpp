/*
 * Rebuilds a channel list from the region number stored in the settings. The number selects one of
 * three sources: the scanned registry table, one of three preset tables, or a row of the built-in
 * station table. The list is emptied first, so an unknown region leaves it empty instead of
 * keeping the former channels.
 */
#include "ChannelListFill.h"

#include "ChannelLookup.h"
#include "RegionTables.h"

namespace {

bool IsPresetRegion(int region) { return region >= -4 && region <= -2; }

// The registry table's entries as far as they exist: a damaged MaxCH (huge
// or negative) must not stand for entries that were never written.
void FillFromTable(const CString& table, CList<CBroadItem>* channels) {
  const int count = (int)AfxGetApp()->GetProfileInt(table, u"MaxCH", 0);
  for (int i = 0; i < count && ChannelTableHasEntry(table, i); ++i) {
    int frequency = 0, bitRate = 0;
    CString bname, sname;
    if (GetChannelInfo(i, &frequency, &bname, &sname, &bitRate)) channels->AddTail(CBroadItem(sname, 0));
  }
}

}  // namespace

bool ChannelTableHasEntry(const CString& table, int index) {
  CWinApp* app = AfxGetApp();
  // GetAppRegistryKey opens a new handle on each call, so it has to be closed here along with the
  // entry's own key.
  HKEY appKey = app != nullptr ? app->GetAppRegistryKey() : nullptr;
  if (appKey == nullptr) return false;
  CString section;
  section.Format(u"%s\\CH%d", table.GetString(), index);
  HKEY key = nullptr;
  const bool exists = RegOpenKeyExW(appKey, section, 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (key != nullptr) RegCloseKey(key);
  RegCloseKey(appKey);
  return exists;
}

void FillChannelList(CList<CBroadItem>* channels) {
  if (channels == nullptr) return;
  channels->RemoveAll();
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  const int region = (int)app->GetProfileInt(u"Settings\\general", u"region", kRegionScanned);
  if (region == kRegionScanned) {
    FillFromTable(u"CHANNEL", channels);
  } else if (IsPresetRegion(region)) {
    CString table;
    // Regions -4 to -2 become tables 1 to 3: -4 + 5 gives PRESET1 and -2 + 5 gives PRESET3.
    table.Format(u"PRESET%d", region + 5);
    FillFromTable(table, channels);
  } else if (region >= 0 && region < kRegionCount) {
    // A row ends at its first empty name, or at kRegionSlots when every slot is filled.
    for (int slot = 0; slot < kRegionSlots && RegionStationTable[region][slot].stationName[0] != 0; ++slot)
      channels->AddTail(CBroadItem(RegionStationTable[region][slot].stationName, 0));
  }
}
