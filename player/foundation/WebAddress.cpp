/*
 * Accepts an address by its scheme, in either case, then its host, then its characters.
 */
#include "WebAddress.h"

bool IsWebAddress(const CString& address) {
  int hostStart = 0;
  if (address.Left(7).CompareNoCase(u"http://") == 0) {
    hostStart = 7;
  } else if (address.Left(8).CompareNoCase(u"https://") == 0) {
    hostStart = 8;
  } else {
    return false;
  }
  if (address.GetLength() <= hostStart || address[hostStart] == u'/') return false;
  for (int i = 0; i < address.GetLength(); ++i) {
    if (address[i] <= u' ' || address[i] == 0x7F) return false;
  }
  return true;
}
