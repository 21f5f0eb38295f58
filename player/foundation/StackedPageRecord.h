// TStackedPageInfo: what the stacked dialog keeps for each of its pages.
#pragma once

#include "base/wintypes.h"

class TStackedPage;
class TStackedDialog;

struct TStackedPageInfo {
  TStackedPageInfo();
  // A copy takes everything but the owner, which the dialog sets on the stored record.
  TStackedPageInfo(const TStackedPageInfo& other);
  TStackedPageInfo& operator=(const TStackedPageInfo& other);

  BOOL created;    // the page window exists
  BOOL shown;      // the page is the one on view
  UINT pageId;     // the page's identifier and dialog template id
  TStackedPage* page;
  TStackedDialog* owner;
  DWORD value1;    // caller data of AddPage, stored unchanged
  DWORD value2;
  DWORD value3;
};
