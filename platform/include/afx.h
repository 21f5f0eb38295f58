// MFC's non-window part: run-time classes, CString, exceptions, collections,
// files and the Windows C library's wide calls beside them.
#pragma once

#include "windows.h"
#include "crt/crt.h"
#include "crt/privateprofile.h"
#include "mfc/cstring.h"
#include "mfc/object.h"
#include "mfc/exception.h"
#include "mfc/datetime.h"
#include "mfc/fileexception.h"
#include "mfc/file.h"
#include "mfc/collections.h"
#include "mfc/memfile.h"
#include "mfc/stdiofile.h"
#include "mfc/filefind.h"
#include "afxtempl.h"
#include "mfc/sync.h"
#include "mfc/winapp.h"
