// The US keyboard layout: scan codes and the characters keys type (layer-internal).
#pragma once

#include "base/wintypes.h"

// VK_SHIFT for VK_LSHIFT and VK_RSHIFT, and so on; other keys are their own.
UINT PelkoGenericKey(UINT key);
// VK_LSHIFT, VK_LCONTROL or VK_LMENU for a generic modifier (the right one follows it).
UINT PelkoLeftKeyOf(UINT genericModifier);
// The set-1 scan code of a key; 0 when the layout has none.
UINT PelkoScanCodeOf(UINT key);
// Keys of the extended block (right Ctrl and Alt, arrows, editing keys...).
bool PelkoIsExtendedKey(UINT key);
// The character a key types with these modifiers; 0 when it types none.
// Ctrl with a letter or one of "[\]" types a control character.
WCHAR PelkoCharOfKey(UINT key, bool shift, bool capsLock, bool ctrl);
