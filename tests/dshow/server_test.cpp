// A filter server module registered with the regsvr32 program and created by
// class id from this test program (another module of the same process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "dshow_fixture.h"
#include "registry/registry.h"
#include "registry_reader.h"
#include "testpushsource.h"
#include "testserver.h"

namespace {

// Outcome of one regsvr32 run; exitCode is -1 when the command did not exit normally, for instance
// when a signal killed it, so that cannot pass for success.
struct RunResult {
  int exitCode;
  std::string output;
};

// Runs regsvr32 with the arguments; the registry it writes is this test's
// (it inherits the environment).
RunResult RunRegsvr32(const std::string& arguments) {
  std::string outputFile = std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/tmp") +
                           "/regsvr32.out";
  // Both output streams go to one file, so an empty file means that nothing was printed, errors
  // included. Each run overwrites the file, and std::system returns only after the command has
  // ended.
  std::string command = std::string(PELKO_REGSVR32) + " " + arguments + " >" + outputFile + " 2>&1";
  int status = std::system(command.c_str());
  std::ifstream file(outputFile);
  std::stringstream text;
  text << file.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

}  // namespace

// Unregisters after each test, even one stopped early by an ASSERT, so that no registration
// reaches the next one. The result is ignored, because a test may have unregistered the module
// itself.
class ServerTest : public ::testing::Test {
 protected:
  void TearDown() override { RunRegsvr32(std::string("/s /u ") + PELKO_TEST_SERVER); }
  ComThread com_;
};

// Goes once round the life of a registration: unknown class, registered, created, unregistered,
// unknown again. The first failing creation shows that the later success comes from regsvr32 and
// not from an entry left behind.
TEST_F(ServerTest, RegisteredWithRegsvr32AndCreatedByClassId) {
  IBaseFilter* filter = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_PelkoTestSink, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&filter)),
            REGDB_E_CLASSNOTREG);

  RunResult result = RunRegsvr32(std::string("/s ") + PELKO_TEST_SERVER);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "");

  // The braces hold CLSID_PelkoTestSink of testserver.h as text; the two have to change together.
  const char16_t* serverKey = u"CLSID\\{5B0E4A8C-31D2-4F67-9A1E-7C3D2B9F0E41}\\InprocServer32";
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, serverKey, u"ThreadingModel"), u"Both");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, u"CLSID\\{5B0E4A8C-31D2-4F67-9A1E-7C3D2B9F0E41}", nullptr),
            u"Pelko Test Sink");

  ASSERT_EQ(CoCreateInstance(CLSID_PelkoTestSink, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&filter)),
            S_OK);
  CLSID clsid{};
  EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_PelkoTestSink);
  // An object of the server cannot be aggregated when it says so.
  IUnknown* inner = nullptr;
  // A non-null outer object makes CreateTestSink answer CLASS_E_NOAGGREGATION. IID_IUnknown is
  // asked for because COM lets an aggregating caller ask for nothing else, so the refusal does not
  // come from the interface id.
  EXPECT_EQ(CoCreateInstance(CLSID_PelkoTestSink, filter, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&inner)),
            CLASS_E_NOAGGREGATION);
  filter->Release();

  result = RunRegsvr32(std::string("/u ") + PELKO_TEST_SERVER);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("DllUnregisterServer"), std::string::npos);
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, serverKey, nullptr), u"<no key>");
  EXPECT_EQ(CoCreateInstance(CLSID_PelkoTestSink, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&filter)),
            REGDB_E_CLASSNOTREG);
}

// Covers a missing module with and without /s, and a call that names no module. The exit code must
// be non-zero each time, while the output must be empty exactly where /s was given.
TEST_F(ServerTest, Regsvr32ReportsFailuresWithAnExitCode) {
  struct Case {
    std::string arguments;
    bool silent;
  };
  const Case cases[] = {
      {"/s /nonexistent/module.ax", true},
      {"/nonexistent/module.ax", false},
      {"", false},
  };
  for (const Case& c : cases) {
    RunResult result = RunRegsvr32(c.arguments);
    EXPECT_NE(result.exitCode, 0) << c.arguments;
    EXPECT_EQ(result.output.empty(), c.silent) << c.arguments << ": " << result.output;
  }
}

TEST_F(ServerTest, RegisteredFilterIsFoundByTheMapperAndTheDeviceEnumerator) {
  ASSERT_EQ(RunRegsvr32(std::string("/s ") + PELKO_TEST_SERVER).exitCode, 0);

  IFilterMapper2* mapper = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                             reinterpret_cast<void**>(&mapper)),
            S_OK);
  struct Query {
    GUID major;
    bool found;
  };
  for (const Query& query : {Query{MEDIATYPE_Video, true}, Query{MEDIATYPE_Audio, false}}) {
    // One pair of major type and subtype. The sink registered video with GUID_NULL as subtype,
    // which matches any, so RGB32 finds it; audio fails on the major type.
    GUID types[2] = {query.major, MEDIASUBTYPE_RGB32};
    IEnumMoniker* found = nullptr;
    ASSERT_EQ(mapper->EnumMatchingFilters(&found, 0, FALSE, MERIT_DO_NOT_USE + 1, TRUE, 1, types, nullptr, nullptr,
                                          FALSE, FALSE, 0, nullptr, nullptr, nullptr),
              S_OK);
    IMoniker* moniker = nullptr;
    bool any = false;
    // An empty enumeration leaves any false, which is what the audio query expects. For video each
    // moniker has to carry the sink's name, so another matching filter in the registry would fail
    // the test.
    while (found->Next(1, &moniker, nullptr) == S_OK) {
      IPropertyBag* bag = nullptr;
      ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
      VARIANT name;
      VariantInit(&name);
      ASSERT_EQ(bag->Read(u"FriendlyName", &name, nullptr), S_OK);
      EXPECT_EQ(std::u16string(name.bstrVal), u"Pelko Test Sink");
      VariantClear(&name);
      bag->Release();
      moniker->Release();
      any = true;
    }
    found->Release();
    EXPECT_EQ(any, query.found);
  }
  mapper->Release();

  ICreateDevEnum* devices = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                             reinterpret_cast<void**>(&devices)),
            S_OK);
  // The audio renderer category holds only the layer's own sound device.
  IEnumMoniker* audio = nullptr;
  ASSERT_EQ(devices->CreateClassEnumerator(CLSID_AudioRendererCategory, &audio, 0), S_OK);
  IMoniker* device = nullptr;
  EXPECT_EQ(audio->Next(1, &device, nullptr), S_OK);
  if (device != nullptr) device->Release();
  EXPECT_EQ(audio->Next(1, &device, nullptr), S_FALSE);
  audio->Release();
  IEnumMoniker* legacy = nullptr;
  // A filter registered without a category of its own lands in the legacy category. An empty
  // category gives S_FALSE and no enumerator, so S_OK is asserted before legacy is used.
  ASSERT_EQ(devices->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, &legacy, 0), S_OK);
  IMoniker* moniker = nullptr;
  ASSERT_EQ(legacy->Next(1, &moniker, nullptr), S_OK);
  IBaseFilter* filter = nullptr;
  ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
  filter->Release();
  moniker->Release();
  legacy->Release();
  devices->Release();
}

TEST_F(ServerTest, RenderInsertsARegisteredRenderer) {
  ASSERT_EQ(RunRegsvr32(std::string("/s ") + PELKO_TEST_SERVER).exitCode, 0);
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  auto* source = new CTestPushSource(VideoType(), 64, 1, 400000);
  // A new filter starts with no references, so the test takes its own; otherwise the graph's
  // release could delete the source while the test still uses it.
  source->AddRef();
  ASSERT_EQ(graph->AddFilter(source, u"Source"), S_OK);
  IPin* out = FirstPin(source, PINDIR_OUTPUT);
  // The graph holds only the source here, so Render has to look for a renderer among the
  // registered filters; the one it adds is found below by its registered name.
  ASSERT_EQ(graph->Render(out), S_OK);
  out->Release();
  IBaseFilter* renderer = nullptr;
  ASSERT_EQ(graph->FindFilterByName(u"Pelko Test Sink", &renderer), S_OK);
  CLSID clsid{};
  renderer->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_PelkoTestSink);
  renderer->Release();
  source->Release();
  EXPECT_EQ(graph->Release(), 0u);
}
