/*
 * Feeds libjpeg through callbacks that share one JpegMemorySource. SetJpegMemorySource installs
 * them and leaves the buffer empty, so the decompressor's first read goes to FillInputBuffer,
 * which copies the next piece into the source's own buffer and moves offset on. The caller's block
 * is read bit by bit, so it must stay valid until decompression ends.
 */
#include "JpegMemorySource.h"

#include <jerror.h>

#include <cstring>

namespace {

constexpr size_t kPieceBytes = 4096;

// The cast holds because pub is the struct's first member and cinfo->src points at it.
JpegMemorySource* SourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<JpegMemorySource*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) { SourceOf(cinfo)->startOfFile = TRUE; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  JpegMemorySource* source = SourceOf(cinfo);
  size_t count = 0;
  if (source->mode == 1) {
    count = source->file != nullptr ? std::fread(source->buffer, 1, kPieceBytes, source->file) : 0;
  } else {
    count = source->size - source->offset;
    if (count > kPieceBytes) count = kPieceBytes;
    if (count > 0) std::memcpy(source->buffer, source->data + source->offset, count);
    source->offset += count;
  }
  if (count == 0) {
    if (source->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // A cut-short image ends here as if it were complete.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = count;
  source->startOfFile = FALSE;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  JpegMemorySource* source = SourceOf(cinfo);
  // With 4096 bytes buffered, a skip of 5000 uses them up, refills and steps over the remaining
  // 904. Past the end each refill still brings two bytes, so the loop ends.
  while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
    count -= static_cast<long>(source->pub.bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  source->pub.next_input_byte += count;
  source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

}  // namespace

void SetJpegMemorySource(j_decompress_ptr cinfo, const BYTE* data, UINT size) {
  // The permanent pool lives as long as the decompressor, so a second image reuses this struct and
  // its buffer.
  if (cinfo->src == nullptr) {
    auto* source = static_cast<JpegMemorySource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kPieceBytes));
    cinfo->src = &source->pub;
  }
  JpegMemorySource* source = SourceOf(cinfo);
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInputBuffer;
  source->pub.skip_input_data = SkipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.next_input_byte = nullptr;
  source->pub.bytes_in_buffer = 0;
  source->mode = 0;
  source->data = data;
  // Null data counts as empty, whatever size says.
  source->size = data != nullptr ? size : 0;
  source->offset = 0;
  source->file = nullptr;
  source->startOfFile = TRUE;
}
