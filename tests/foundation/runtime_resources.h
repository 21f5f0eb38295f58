// Resources a test makes while it runs: a compiled resource image holding
// them is registered with the program, as the build does for its .rc files.
#pragma once

#include <windows.h>

#include <string>

namespace foundation_test {

// Adds a "BINARY" resource of that id to the program. Ids stay registered
// for the rest of the run, so each fixture takes an id of its own.
void RegisterBinaryResource(UINT id, const std::string& bytes);

// zlib stream (RFC 1950) of the bytes.
std::string ZlibPacked(const std::string& bytes);

}  // namespace foundation_test
