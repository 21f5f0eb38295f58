// The temp folder GetTempPathW names. The shared /tmp lets anyone read the
// files made there and guess their names, so each user has a folder of their
// own in it, open to no one else.
#pragma once

#include <string>

#include "base/wintypes.h"

// "<$TMPDIR or /tmp>/pelko-temp-<uid>", made 0700 when missing and checked.
// Where that name is someone else's (or open to others), the folder
// "temp" in the user's cache folder is used instead and the reason is told
// once on standard error. Empty, with the reason told, when neither can be
// trusted. Native form.
PELKO_API std::string PelkoPrivateTempFolder();
