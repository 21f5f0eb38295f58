// A filter server module for tests: one class, a test sink for video,
// registered through regsvr32 and created by class id from other modules.
#include "streams.h"
#include "testsink.h"
#include "testserver.h"

namespace {

CUnknown* CreateTestSink(LPUNKNOWN outer, HRESULT* phr) {
  if (outer != nullptr) {
    *phr = CLASS_E_NOAGGREGATION;
    return nullptr;
  }
  return new (std::nothrow) CTestSink(CLSID_PelkoTestSink, MEDIATYPE_Video);
}

const AMOVIESETUP_MEDIATYPE kInputTypes[] = {{&MEDIATYPE_Video, &GUID_NULL}};
const AMOVIESETUP_PIN kPins[] = {{u"In", TRUE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, kInputTypes}};
const AMOVIESETUP_FILTER kSetup = {&CLSID_PelkoTestSink, u"Pelko Test Sink", MERIT_NORMAL, 1, kPins};

}  // namespace

CFactoryTemplate g_Templates[] = {
    {u"Pelko Test Sink", &CLSID_PelkoTestSink, CreateTestSink, nullptr, &kSetup},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }
STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
