// One entry of the filter-properties menu: a filter of the graph by name and
// whether it has property pages.
#pragma once

#include <afx.h>

struct filter_item {
  CString name;
  int hasPages = 0;
};
