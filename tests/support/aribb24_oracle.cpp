/*
 * Decodes caption and service-information text through libaribb24, either from a whole PES or from
 * bare coded bytes. Each call makes its own instance, so no decoder state carries over to the
 * next. The decoder is initialised before decoding and finalised after it.
 */
#include "aribb24_oracle.h"

#include <cstddef>
// The library's headers use size_t without including its header.
extern "C" {
#include <aribb24/aribb24.h>
#include <aribb24/decoder.h>
#include <aribb24/parser.h>
}

#include <memory>

namespace aribb24oracle {

namespace {

// The parser and decoder are borrowed from the instance, so only the instance is destroyed.
struct InstanceDeleter {
  void operator()(arib_instance_t* i) const { arib_instance_destroy(i); }
};
using Instance = std::unique_ptr<arib_instance_t, InstanceDeleter>;

}  // namespace

std::vector<Region> DecodeOneSegCaption(const std::vector<uint8_t>& pesData) {
  Instance instance(arib_instance_new(nullptr));
  arib_parser_t* parser = arib_get_parser(instance.get());
  arib_decoder_t* decoder = arib_get_decoder(instance.get());
  arib_parse_pes(parser, pesData.data(), pesData.size());
  size_t size = 0;
  const unsigned char* data = arib_parser_get_data(parser, &size);
  std::vector<Region> regions;
  // Without caption data the list is empty; the decoder is not initialised yet, so nothing needs
  // finalising.
  if (!data || size == 0) return regions;
  arib_initialize_decoder_c_profile(decoder);
  std::string text(size * 4 + 64, '\0');
  arib_decode_buffer(decoder, data, size, text.data(), text.size());
  // The regions belong to the decoder, so their texts are copied before it is finalised.
  for (const arib_buf_region_t* r = arib_decoder_get_regions(decoder); r; r = r->p_next)
    regions.push_back({std::string(r->p_start, r->p_end), static_cast<unsigned>(r->i_foreground_color) & 0xFFFFFF});
  arib_finalize_decoder(decoder);
  return regions;
}

std::string DecodeStatementBody(const uint8_t* body, size_t size) {
  Instance instance(arib_instance_new(nullptr));
  arib_decoder_t* decoder = arib_get_decoder(instance.get());
  arib_initialize_decoder_c_profile(decoder);
  // Eight output bytes per input byte plus 64: a 10-byte body gets 144.
  std::string text(size * 8 + 64, '\0');
  const size_t n = arib_decode_buffer(decoder, body, size, text.data(), text.size());
  arib_finalize_decoder(decoder);
  // Cuts off the zero filling after the n bytes written.
  text.resize(n);
  return text;
}

std::string DecodeSiText(const std::vector<uint8_t>& bytes) {
  Instance instance(arib_instance_new(nullptr));
  arib_decoder_t* decoder = arib_get_decoder(instance.get());
  arib_initialize_decoder(decoder);
  std::string text(bytes.size() * 4 + 64, '\0');
  size_t n = arib_decode_buffer(decoder, bytes.data(), bytes.size(), text.data(), text.size());
  arib_finalize_decoder(decoder);
  text.resize(n);
  return text;
}

}  // namespace aribb24oracle
