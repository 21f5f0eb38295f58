// One line of a process's window list: handle (hex), thread, class and title
// (their UTF-8 hex-coded, "-" when empty), separated by spaces. Other
// processes write these files, so reading never trusts a line.
#pragma once

#include <string>

#include "user/window_directory.h"

std::string PelkoFormatWindowLine(HWND hwnd, DWORD threadId, const std::u16string& className,
                                  const std::u16string& title);
// Fills handle, thread, class and title; false, with nothing to use, when any
// field does not parse.
bool PelkoParseWindowLine(const std::string& line, PelkoPublishedWindow& out);
