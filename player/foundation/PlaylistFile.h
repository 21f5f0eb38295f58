// The text of the play list file "Pelko.ksp": UTF-16LE with the mark, single
// LF line ends, "Version=1.0", "Entries=n", then one "Path=" line per entry.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include <vector>

#include "ListItem.h"

// The file's text after the byte-order mark. A path holding a line end
// cannot be stored: it is left out.
CString FormatPlaylist(const CList<CListItem>& list);

// Appends an entry per "Path=" line (image 0 for a recording, 1 for any other
// medium); TRUE when lines were lost: a wrong header or lines of no entry.
BOOL ParsePlaylist(const std::vector<CString>& lines, CList<CListItem>& list);
