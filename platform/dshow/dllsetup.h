// Registration of in-process servers and their filters: the COM class under
// HKCR\CLSID\{clsid} (InprocServer32 = the module's path, ThreadingModel
// "Both") and the filter's registration data through the filter mapper.
#pragma once

#include "com/combase.h"
#include "dshow/strmif.h"

// Registers (or removes) one COM class served by the module at `modulePath`.
PELKO_API HRESULT AMovieSetupRegisterServer(REFCLSID clsid, LPCWSTR description, LPCWSTR modulePath,
                                            LPCWSTR threadingModel = u"Both",
                                            LPCWSTR serverType = u"InprocServer32");
PELKO_API HRESULT AMovieSetupUnregisterServer(REFCLSID clsid);

// Registers (or removes) a filter's pins and merit with the filter mapper.
PELKO_API HRESULT AMovieSetupRegisterFilter2(const AMOVIESETUP_FILTER* setup, BOOL registerIt);

// The whole of one server's class table; what DllRegisterServer and
// DllUnregisterServer of a filter module call (see strmbase).
PELKO_API HRESULT PelkoRegisterTemplates(const CFactoryTemplate* templates, int count, LPCWSTR modulePath,
                                         BOOL registerIt);

// Provided by each server module that links strmbase.
extern "C" HRESULT STDAPICALLTYPE AMovieDllRegisterServer2(BOOL registerIt);
extern "C" HRESULT STDAPICALLTYPE AMovieDllRegisterServer();
extern "C" HRESULT STDAPICALLTYPE AMovieDllUnregisterServer();
