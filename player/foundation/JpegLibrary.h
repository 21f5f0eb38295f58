// libjpeg's headers beside the platform types: our INT16 and INT32 are the
// 16- and 32-bit integers libjpeg wants, so its own (INT32 as long) stay out.
#pragma once

#include <windows.h>

#include <cstdio>

#ifndef XMD_H
#define XMD_H
#define PELKO_DEFINED_XMD_H
#endif
#include <jpeglib.h>
#ifdef PELKO_DEFINED_XMD_H
#undef XMD_H
#undef PELKO_DEFINED_XMD_H
#endif

static_assert(JPEG_LIB_VERSION >= 62, "the decoder and encoder are written for libjpeg's API 62");
