/*
 * Gives an empty hover tip for any item.
 */
#include "ListItem.h"

CString GetPlaylistItemTip(const CListItem&) { return CString(); }
