/*
 * Reads in binary mode, so line endings and zero bytes arrive unchanged.
 */
#include "file_contents.h"

#include <fstream>
#include <iterator>

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
