// CBroadItem: one entry of the channel list (station name, number and a
// sub-list the player leaves empty). Copies are deep.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include "ListItem.h"

class CBroadItem {
 public:
  CBroadItem() : items(kBlockSize) {}
  CBroadItem(const CString& name, int number) : name(name), number(number), items(kBlockSize) {}
  CBroadItem(const WCHAR* name, int number) : name(name != nullptr ? name : u""), number(number), items(kBlockSize) {}
  CBroadItem(const CBroadItem& other) : items(kBlockSize) { *this = other; }
  CBroadItem& operator=(const CBroadItem& other);

  CString name;
  int number = 0;
  CList<CListItem> items;

 private:
  static constexpr INT_PTR kBlockSize = 10;
};
