// The server's class table and registration: one filter, "DARVOLT 1-Seg
// Source Filter", with one output pin that feeds the splitter's "Input".
#include <streams.h>

#include "ITunerSource.h"
#include "TunerSourceFilter.h"

#define SERVER_EXPORT extern "C" __attribute__((visibility("default"))) HRESULT STDAPICALLTYPE

namespace {

const AMOVIESETUP_MEDIATYPE kOutputTypes[] = {{&GUID_NULL, &GUID_NULL}};
const AMOVIESETUP_PIN kPins[] = {
    {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, u"Input", 1, kOutputTypes},
};
const AMOVIESETUP_FILTER kSetup = {&CLSID_TunerSource, u"DARVOLT 1-Seg Source Filter", MERIT_NORMAL, 1, kPins};

}  // namespace

CFactoryTemplate g_Templates[] = {
    {u"DARVOLT 1-Seg Source Filter", &CLSID_TunerSource, CTunerSourceFilter::CreateInstance, nullptr, &kSetup},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

SERVER_EXPORT DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }
SERVER_EXPORT DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
