/*
 * Splits a buffer of null-terminated names into paths; a lone path too needs a second null after
 * it.
 */
#include "OpenFileAnswer.h"

void PathsOfOpenFileAnswer(const WCHAR* buffer, CStringList& paths) {
  CString first(buffer);
  if (first.Right(1) == u"\\") first = first.Left(first.GetLength() - 1);
  const WCHAR* name = buffer + wcslen(buffer) + 1;
  if (*name == 0) {
    paths.AddTail(first);
    return;
  }
  for (; *name != 0; name += wcslen(name) + 1) paths.AddTail(first + u"\\" + name);
}
