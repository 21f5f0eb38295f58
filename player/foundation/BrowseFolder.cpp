/*
 * Preselects a folder once the dialog is ready; TRUE marks data as a path.
 */
#include "BrowseFolder.h"

int CALLBACK BrowseFolderCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}
