// Umbrella header of the base area.
#pragma once

#include "base/wintypes.h"
#include "base/errors.h"
#include "base/guid.h"
#include "base/unicode.h"
#include "base/wstring.h"
#include "base/wprintf.h"
#include "base/wscanf.h"
#include "base/codepage.h"
#include "base/tchar.h"
