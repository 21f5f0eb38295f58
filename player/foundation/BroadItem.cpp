/*
 * Deep-copies an entry; self-assignment returns early, since RemoveAll would empty the source too.
 */
#include "BroadItem.h"

CBroadItem& CBroadItem::operator=(const CBroadItem& other) {
  if (this == &other) return *this;
  name = other.name;
  number = other.number;
  items.RemoveAll();
  items.AddTail(&other.items);
  return *this;
}
