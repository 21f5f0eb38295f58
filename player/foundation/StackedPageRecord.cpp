/*
 * Copies page records for the dialog's list; a copy shares the page pointer, and no record deletes
 * the page.
 */
#include "StackedPageRecord.h"

TStackedPageInfo::TStackedPageInfo()
    : created(FALSE), shown(FALSE), pageId(0), page(nullptr), owner(nullptr), value1(0), value2(0), value3(0) {}

// Starts from the default values so that the owner, which the assignment skips, is null in the
// copy.
TStackedPageInfo::TStackedPageInfo(const TStackedPageInfo& other) : TStackedPageInfo() { *this = other; }

TStackedPageInfo& TStackedPageInfo::operator=(const TStackedPageInfo& other) {
  created = other.created;
  shown = other.shown;
  pageId = other.pageId;
  page = other.page;
  value1 = other.value1;
  value2 = other.value2;
  value3 = other.value3;
  return *this;
}
