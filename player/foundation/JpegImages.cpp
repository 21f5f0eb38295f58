/*
 * Decodes JPEG data to RGB rows or a device bitmap, and compresses RGB rows to a file. Both
 * directions run libjpeg behind a setjmp point: a fatal library error jumps back there, where the
 * library object, the buffer or the file is released. CreateBitmapFromJpeg takes the decoder's
 * image and reorders it for a Windows bitmap, and LoadJpegResource feeds it from the program's
 * resources.
 */
#include "JpegImages.h"

#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include "JpegLibrary.h"
#include "JpegMemorySource.h"
#include "RgbImageSteps.h"
#include "SkinResources.h"

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back into the call that set up the decoder or encoder.
struct JpegErrorManager {
  // Must stay the first member: JpegErrorExit casts the library's pointer to it back to the whole
  // structure.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings (a cut-short image among them) are not printed anywhere.
void JpegIgnoreMessage(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager& errors) {
  // Fills in the library's default handlers, so the two replacements must come after it.
  jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegErrorExit;
  errors.pub.output_message = JpegIgnoreMessage;
  errors.message[0] = '\0';
}

}  // namespace

BYTE* DecodeJpegToRgb(const BYTE* data, int size, int* width, int* height, int* libraryError) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (libraryError != nullptr) *libraryError = 0;
  if (data == nullptr || size < 0) return nullptr;

  jpeg_decompress_struct cinfo;
  JpegErrorManager errors;
  // The error manager and the jump point are set before the decoder is created, because creating
  // it can already report an error.
  cinfo.err = &errors.pub;
  InstallErrorManager(errors);
  // Volatile because it changes after setjmp; otherwise its value after the jump would be
  // indeterminate and the delete[] could miss the buffer.
  BYTE* volatile image = nullptr;
  if (setjmp(errors.jump)) {
    if (libraryError != nullptr) *libraryError = errors.pub.msg_code;
    jpeg_destroy_decompress(&cinfo);
    delete[] image;
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  SetJpegMemorySource(&cinfo, data, static_cast<UINT>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Gives the output size before decompression starts, so an image that is too large is refused
  // before its pixels are allocated.
  jpeg_calc_output_dimensions(&cinfo);
  const UINT64 pixels = UINT64(cinfo.output_width) * cinfo.output_height;
  const int components = cinfo.output_components;
  // 4096 x 4096 is exactly the limit and still passes.
  if (pixels > kJpegMaxDecodedPixels || (components != 1 && components != 3)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  jpeg_start_decompress(&cinfo);
  // Three bytes a pixel for grey images too, as the result is always RGB.
  image = new (std::nothrow) BYTE[pixels * 3];
  if (image == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  const UINT outWidth = cinfo.output_width;
  // The row belongs to the decoder's image pool and is freed with it.
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              outWidth * static_cast<UINT>(components), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    jpeg_read_scanlines(&cinfo, row, 1);
    // The read has already advanced output_scanline, so the row just read is one less.
    if (components == 3)
      PutRgbScanline(outWidth, row[0], image, cinfo.output_scanline - 1);
    else
      PutGrayScanline(image, outWidth, row[0], cinfo.output_scanline - 1);
  }
  const int outHeight = static_cast<int>(cinfo.output_height);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // Only now: the end of the stream can still fail the decode.
  if (width != nullptr) *width = static_cast<int>(outWidth);
  if (height != nullptr) *height = outHeight;
  return image;
}

namespace {

// Compresses rows of `components` bytes a pixel into a new file at path. The
// file is removed again when anything fails.
BOOL CompressToFile(const CString& path, const BYTE* rows, UINT width, UINT height, int components, int quality) {
  jpeg_compress_struct cinfo;
  JpegErrorManager errors;
  cinfo.err = &errors.pub;
  InstallErrorManager(errors);
  // Volatile for the same reason as the decoder's image: it is set after setjmp and read after a
  // jump.
  FILE* volatile file = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    // Null means the error came before the path was opened, so a file already there is not
    // deleted.
    if (file != nullptr) {
      std::fclose(file);
      DeleteFileW(path);
    }
    return FALSE;
  }
  jpeg_create_compress(&cinfo);
  file = _wfopen(path, u"wb");
  if (file == nullptr) {
    jpeg_destroy_compress(&cinfo);
    return FALSE;
  }
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  // The colour space must be set before jpeg_set_defaults, which chooses the file's own colour
  // space from it.
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantisation values within 1 to 255, as baseline JPEG requires.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The rows are packed without padding. The cast is needed because libjpeg takes non-const
    // rows, though it only reads them here.
    JSAMPROW row = const_cast<BYTE*>(rows) + size_t(cinfo.next_scanline) * width * components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // A write that fails only when the last bytes reach the disk is a failure too.
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  // Closed whatever the flush gave, so that the handle is released before the file is deleted.
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return TRUE;
  DeleteFileW(path);
  return FALSE;
}

}  // namespace

BOOL WriteRgbAsJpeg(CString path, const BYTE* pixels, UINT width, UINT height, BOOL color, int quality) {
  if (pixels == nullptr || width == 0 || height == 0) return FALSE;
  if (color) return CompressToFile(path, pixels, width, height, 3, quality);
  const size_t count = size_t(width) * height;
  std::unique_ptr<BYTE[]> grey(new (std::nothrow) BYTE[count]);
  if (!grey) return FALSE;
  for (size_t i = 0; i < count; ++i) {
    const BYTE* p = pixels + i * 3;
    // Pure red, 255 0 0, gives 76.245 and is stored as 76.
    grey[i] = static_cast<BYTE>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
  }
  return CompressToFile(path, grey.get(), width, height, 1, quality);
}

HBITMAP CreateBitmapFromJpeg(const BYTE* data, int size) {
  int width = 0, height = 0;
  BYTE* image = DecodeJpegToRgb(data, size, &width, &height);
  if (image == nullptr) return nullptr;
  // A 24-bit Windows bitmap stores B G R, and a positive biHeight means the bottom row comes
  // first, so the decoded image is swapped and flipped before use.
  SwapRedBlue(image, width, height);
  FlipRowsVertically(image, static_cast<UINT>(width) * 3, height);
  UINT stride = 0;
  // Bitmap rows must fill whole groups of four bytes: 5 pixels take 15 bytes and are padded to 16.
  BYTE* aligned = MakeDwordAlignedRows(image, width, height, &stride);
  delete[] image;
  if (aligned == nullptr) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &header, CBM_INIT, aligned, reinterpret_cast<const BITMAPINFO*>(&header),
                                  DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // CreateDIBitmap has copied the pixels into the bitmap, so the buffer can go whether or not the
  // call succeeded.
  delete[] aligned;
  return bitmap;
}

HBITMAP LoadJpegResource(UINT id) {
  DWORD size = 0;
  const void* data = LockResourceData(id, u"BINARY", &size);
  if (data == nullptr) return nullptr;
  return CreateBitmapFromJpeg(static_cast<const BYTE*>(data), static_cast<int>(size));
}
