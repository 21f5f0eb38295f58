// Accessors of the product's key HKCU "SOFTWARE\Pelko" through the
// single-byte registry calls. Nothing in the system calls them; the server
// offers them.
#pragma once

#include <string>

#include <windows.h>

// The value as a string of at most 256 bytes; empty when the key or value is missing.
std::string ReadRegString(const char* valueName);
std::string ReadRegString(const char* subkey, const char* valueName);
// The value's first 32 bits; 0 when the key or value is missing.
DWORD ReadRegDword(const char* valueName);

// REG_DWORD under the product key (created when missing): the error of
// creating the key or of closing it.
LSTATUS WriteRegDword(const char* valueName, DWORD number);
// REG_SZ with its terminating zero; 0.
LSTATUS WriteRegString(const char* valueName, const char* text);
LSTATUS WriteRegString(const char* subkey, const char* valueName, const char* text);
// REG_DWORD under a subkey of the product key; 0.
LSTATUS WriteRegDword(const char* subkey, const char* valueName, DWORD number);
