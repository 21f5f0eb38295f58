/*
 * Builds compiled resource entries in memory, so that tests can add binary data to the program
 * while it runs. RegisterBinaryResource has ResourceEntry lay out one entry and hands its address
 * to PelkoRegisterResources; ZlibPacked makes compressed contents for such an entry.
 */
#include "runtime_resources.h"

#include <zlib.h>

#include <cstring>
#include <deque>

#include "resources/resapi.h"

namespace foundation_test {
namespace {

void PutDword(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void PutWord(std::string& out, uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void PadToDword(std::string& out) {
  while (out.size() % 4 != 0) out.push_back('\0');
}

// One entry: sizes, type "BINARY", numeric name, flags, language 0x411.
std::string ResourceEntry(UINT id, const std::string& data) {
  std::string header;
  for (char16_t c : std::u16string(u"BINARY")) PutWord(header, c);
  PutWord(header, 0);
  // 0xFFFF says that the name is a number, held in the next word.
  PutWord(header, 0xFFFF);
  PutWord(header, static_cast<uint16_t>(id));
  while ((header.size() + 8) % 4 != 0) header.push_back('\0');
  PutDword(header, 0);       // data version
  PutWord(header, 0x0030);   // memory flags
  PutWord(header, 0x0411);   // language
  PutDword(header, 0);       // version
  PutDword(header, 0);       // characteristics
  std::string entry;
  PutDword(entry, static_cast<uint32_t>(data.size()));
  // Counts the two size fields as well: 8 bytes, then 18 for type and id, 2 of padding and 16 of
  // fixed fields give 44.
  PutDword(entry, static_cast<uint32_t>(header.size() + 8));
  entry += header;
  entry += data;
  PadToDword(entry);
  return entry;
}

}  // namespace

void RegisterBinaryResource(UINT id, const std::string& bytes) {
  // Registered images are read in place for the rest of the run.
  static std::deque<std::string> images;
  // A deque's push_back leaves earlier elements where they are, so addresses already registered
  // stay valid.
  images.push_back(ResourceEntry(id, bytes));
  PelkoRegisterResources(images.back().data(), images.back().size());
}

std::string ZlibPacked(const std::string& bytes) {
  uLongf length = compressBound(bytes.size());
  std::string packed(length, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
            bytes.size(), 9);
  // compress2 has replaced the upper bound in length with the real size.
  packed.resize(length);
  return packed;
}

}  // namespace foundation_test
