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

// A stream over an open file handle, working on a duplicate of its
// descriptor: sharing, creation and their errors stay the kernel's.
// accessFlags is O_RDONLY, O_WRONLY or O_RDWR, with O_APPEND to write at the
// end whatever the position. ownsHandle: fclose closes the handle too.
// NULL with errno set on failure (an owned handle is then closed).
PELKO_API FILE* PelkoOpenStreamOnHandle(HANDLE file, int accessFlags, PelkoStreamMode mode, bool ownsHandle);
// The translation mode of a stream; streams not opened here count as text.
PELKO_API PelkoStreamMode PelkoStreamModeOf(FILE* stream);
