// The option pages' reads and writes of single profile values. A stored
// value the page cannot show (a choice out of its list, a number out of its
// range, a text longer than its buffer) opens as the page's default or
// nearest allowed value, so that saving never writes what the page cannot hold.
#pragma once

#include <afxwin.h>

namespace options {

inline constexpr LPCTSTR kGeneral = u"Settings\\general";
inline constexpr LPCTSTR kVideo = u"Settings\\video";
inline constexpr LPCTSTR kAudio = u"Settings\\audio";
inline constexpr LPCTSTR kOsd = u"Settings\\osd";
inline constexpr LPCTSTR kUpdate = u"Settings\\update";
inline constexpr LPCTSTR kCaption = u"Settings\\caption";

int ReadInt(LPCTSTR section, LPCTSTR key, int nDefault);
// One of first..last; anything else gives the default.
int ReadChoice(LPCTSTR section, LPCTSTR key, int nDefault, int first, int last);
// Held within min..max.
int ReadClamped(LPCTSTR section, LPCTSTR key, int nDefault, int min, int max);
// A colour: the red, green and blue bytes of the stored value.
COLORREF ReadColor(LPCTSTR section, LPCTSTR key, COLORREF crDefault);
// At most nMaxChars characters, as a buffer of nMaxChars + 1 holds.
CString ReadText(LPCTSTR section, LPCTSTR key, LPCTSTR lpszDefault, int nMaxChars);

void WriteInt(LPCTSTR section, LPCTSTR key, int nValue);
void WriteText(LPCTSTR section, LPCTSTR key, LPCTSTR lpszValue);

}  // namespace options
