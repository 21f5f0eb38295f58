// Streams with the Windows C library's translation modes, built on glibc's
// custom streams: the translation happens below the FILE*, so the narrow
// calls (fread, fgets, fwrite, fseek, ftell, fclose) see what they would on
// Windows, and the wide calls of wstdio.h know how wide a character is.
#pragma once

#include <cstdio>

#include "base/wintypes.h"

enum class PelkoStreamMode {
  Binary,     // bytes as they are; a wide character is one UTF-16LE unit
  Text,       // CR LF read as LF, LF written as CR LF, Ctrl+Z ends the input; a wide character is one byte
  Utf16Text,  // ccs=UNICODE: UTF-16LE units with the text translation, BOM skipped on input
};

struct PelkoStreamRequest {
  const WCHAR* path;
  int openFlags;  // O_RDONLY / O_WRONLY / O_RDWR with O_CREAT, O_TRUNC, O_APPEND, O_EXCL
  PelkoStreamMode mode;
  bool deleteOnClose;
};

// A new stream, or NULL with errno set.
PELKO_API FILE* PelkoOpenStream(const PelkoStreamRequest& request);
// A stream over a descriptor the caller hands over (closed with the stream);
// accessFlags is O_RDONLY, O_WRONLY or O_RDWR. NULL with errno set on failure,
// the descriptor then closed.
PELKO_API FILE* PelkoOpenStreamOnDescriptor(int fd, int accessFlags, PelkoStreamMode mode);
// The translation mode of a stream; streams not opened here count as text.
PELKO_API PelkoStreamMode PelkoStreamModeOf(FILE* stream);
