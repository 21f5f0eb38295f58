// Message boxes of a program that a test runs as another process, when no
// policy was set (user/messagebox.h): their
// answers come from PELKO_MESSAGEBOX_ANSWERS, one per box in order ("yes,no",
// any of ok, cancel, abort, retry, ignore, yes, no, tryagain, continue, or a
// number); a box past the list presses its default button. Each box is
// appended to the file PELKO_MESSAGEBOX_LOG as one line:
//   <wall clock ms>\t<answer>\t<caption>\t<text, with "\n" for line ends>
#pragma once

#include "user/messagebox.h"

// The next scripted answer; false when none is left (or none was given).
bool PelkoNextScriptedMessageBoxAnswer(int& answer);
void PelkoLogMessageBox(const PelkoMessageBoxRecord& box);
