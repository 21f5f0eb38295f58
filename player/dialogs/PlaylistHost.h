// What the play-list page asks of the main window, and nothing more.
#pragma once

#include <windows.h>

class IPlaylistHost {
 public:
  // A file or channel plays now.
  virtual BOOL IsPlaying() = 0;
  // The open-file dialog's filter: "description\0patterns\0", ended by an empty entry.
  virtual void GetOpenFileFilter(WCHAR* buffer) = 0;

 protected:
  ~IPlaylistHost() = default;
};
