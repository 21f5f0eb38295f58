// The kind of a media path: recording, MPEG audio, stream address or folder.
#pragma once

#include <afx.h>

enum MediaKind {
  kMediaOther = 0,  // a stream address or a file of another type
  kMediaRecording = 1,  // .ksv
  kMediaMpegAudio = 2,  // .mp2
  kMediaFolder = 5,     // an existing folder, whatever its name
};

// The player's media filter.
constexpr const WCHAR* kMediaExtensionList = u"*.ksv;*.mp2;";

// TRUE when a ';'-ended pattern of the list ("*.ksv;*.mp2;") equals the extension (".ksv"), ignoring case.
BOOL MatchExtensionList(const WCHAR* list, const WCHAR* extension);
int GetMediaKind(const WCHAR* path);
// TRUE when the lower-cased extension occurs in the media filter text.
BOOL IsPlayableFile(CString path);
