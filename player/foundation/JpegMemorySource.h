// Feeds libjpeg's decompressor from a block of memory, in 4096-byte pieces.
#pragma once

#include "JpegLibrary.h"

struct JpegMemorySource {
  jpeg_source_mgr pub;
  int mode;  // 0 memory, 1 stdio file
  const JOCTET* data;
  size_t size;
  size_t offset;  // bytes already handed over
  FILE* file;
  JOCTET* buffer;  // 4096 bytes
  boolean startOfFile;
};

// Installs the source on the decompressor (allocated from its permanent pool
// on first use) and rewinds it to the start of the data. Past the end the
// source supplies an EOI marker, so a cut-short image ends cleanly; input that
// is empty from the start is the library's fatal error JERR_INPUT_EMPTY.
void SetJpegMemorySource(j_decompress_ptr cinfo, const BYTE* data, UINT size);
