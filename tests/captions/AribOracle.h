// libaribb24's C-profile (one-segment) decoder as an independent reader of
// statement bodies, for comparison only.
#pragma once

#include <string>

#include "base/unicode.h"
#include "base/wintypes.h"

extern "C" {
#include <aribb24/aribb24.h>
#include <aribb24/decoder.h>
}

// The text libaribb24 decodes from one statement body, as UTF-16.
inline std::u16string AribDecodeStatement(const BYTE* body, size_t size) {
  arib_instance_t* instance = arib_instance_new(nullptr);
  arib_decoder_t* decoder = arib_get_decoder(instance);
  arib_initialize_decoder_c_profile(decoder);
  std::string utf8(size * 8 + 64, '\0');
  const size_t n = arib_decode_buffer(decoder, body, size, utf8.data(), utf8.size());
  arib_finalize_decoder(decoder);
  arib_instance_destroy(instance);
  utf8.resize(n);
  return PelkoUtf8ToUtf16(utf8.c_str());
}
