// One programme of the present/following information, as the EPG page shows it.
#pragma once

#include <afx.h>

#include "TagMark.h"

struct EpgRow {
  int index = 0;  // 0 the present programme, others the following ones
  CString start;  // "YYYY/MM/DD hh:mm:ss", with "**:**:**" for an undefined time
  CString duration;
  CString title;
  TagMarkList titleMarks;
  CString description;
  TagMarkList descriptionMarks;
  BOOL fromFile = FALSE;  // a recording plays: nothing can be reserved
};
