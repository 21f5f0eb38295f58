// The in-process server Darv1SegPF: one class, the splitter filter
// "DARVOLT 1SEG Splitter", with its registration data.
#include "filter/mpeg_splitter_filter.h"
#include "streams.h"

namespace {

// The last entry's null subtype is a wildcard. The pins below give this array's length as a plain
// 4, which must follow any change here.
const AMOVIESETUP_MEDIATYPE kStreamTypes[] = {
    {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG1System},
    {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_PROGRAM},
    {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_TRANSPORT},
    {&MEDIATYPE_Stream, &GUID_NULL},
};

const AMOVIESETUP_PIN kPins[] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &GUID_NULL, u"Input", 4, kStreamTypes},
    {u"Caption", FALSE, FALSE, FALSE, FALSE, &GUID_NULL, u"Caption", 4, kStreamTypes},
    {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, u"Output", 0, nullptr},
};

// One above normal merit makes the graph builder try this filter before those of normal merit. The
// 3 is the length of kPins.
const AMOVIESETUP_FILTER kSetup = {&CLSID_OneSegSplitter, u"DARVOLT 1SEG Splitter", MERIT_NORMAL + 1, 3, kPins};

}  // namespace

// The base class library finds g_Templates and g_cTemplates by these exact names, for creating
// objects and for registration.
CFactoryTemplate g_Templates[] = {
    {u"DARVOLT 1SEG Splitter", &CLSID_OneSegSplitter, CMpegSplitterFilter::CreateInstance, nullptr, &kSetup},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }
STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
