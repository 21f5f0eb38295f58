/*
 * Reports the program folder in Windows form; a null or short buffer gets the needed size,
 * terminator included, instead.
 */
#include "paths/systemdir.h"

#include <string>

#include "paths/knownfolders.h"
#include "paths/pathmap.h"

UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  const std::u16string folder = PelkoFromNativePath(PelkoProgramFolder());
  if (buffer == nullptr || size <= folder.size()) return UINT(folder.size() + 1);
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = 0;
  return UINT(folder.size());
}
