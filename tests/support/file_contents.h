// Whole files as bytes, for tests that check what the code under test wrote.
#pragma once

#include <string>

// Every byte of the file, or an empty string when it cannot be read.
std::string ReadWholeFile(const std::string& path);
