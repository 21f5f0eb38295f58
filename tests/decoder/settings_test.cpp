// Settings, presets and the decoder base: FourCC to codec, the offered
// output list, presets from the registry, the parameter table and preset
// selection.
#include <gtest/gtest.h>

#include <afx.h>

#include "OutputFormat.h"
#include "TffDecoderBase.h"
#include "TglobalSettingsVideo.h"
#include "TpresetsVideo.h"
#include "dshow/uuids.h"

// Drives the settings object, the preset list and the decoder base, first alone and then together.
// Presets come from subkeys in the current user's registry, so tests that depend on them first put
// the key into a known state and empty it again at the end; they share that key and must not run
// at the same time. The DecoderBase fixture owns the settings, the presets and the current-preset
// pointer that the base works on, and counts the chain resets and rebuilds the base asks for.
// Parameter writes go through the base by number and end up in the settings or the current preset.
#define ROW __LINE__

namespace {

const DWORD kH264 = makeFourCC('H', '2', '6', '4');

TEST(GlobalSettings, FourCCToCodecId) {
  TglobalSettingsVideo g(nullptr, 257);
  EXPECT_EQ(g.codecId(kH264), 0);  // nothing decodable before the selector is set
  g.rawFormats = RAW_ALL;
  struct Case {
    int line;
    // The selector is either a group such as RAW_YUV or one FourCC, which then admits that format
    // alone: with YVYU selected, YUY2 yields 0. Letter case does not matter, and 0 means the
    // format is not accepted.
    DWORD selector;
    int modeFlags;
    const char* fourcc;
    int codec;
  } cases[] = {
      {ROW, RAW_ALL, 257, "H264", 28},  {ROW, RAW_ALL, 257, "h264", 28},   {ROW, RAW_ALL, 257, "avc1", 0},
      {ROW, RAW_ALL, 257, "AVC1", 0},   {ROW, RAW_ALL, 0x200, "H264", 0},  {ROW, RAW_ALL, 0, "YUY2", 101},
      {ROW, RAW_ALL, 0, "yv12", 106},   {ROW, RAW_ALL, 0, "RGB3", 103},    {ROW, RAW_ALL, 0, "rgb6", 105},
      {ROW, RAW_YUV, 0, "UYVY", 108},   {ROW, RAW_YUV, 0, "RGB2", 0},      {ROW, RAW_RGB, 0, "RGB5", 104},
      {ROW, RAW_RGB, 0, "YVYU", 0},     {ROW, makeFourCC('Y', 'V', 'Y', 'U'), 0, "YVYU", 107},
      {ROW, makeFourCC('Y', 'V', 'Y', 'U'), 0, "yvyu", 107}, {ROW, makeFourCC('Y', 'V', 'Y', 'U'), 0, "YUY2", 0},
      {ROW, RAW_ALL, 0, "IYUV", 0},     {ROW, RAW_ALL, 0, "XVID", 0},
  };
  for (const Case& c : cases) {
    // The recorded line names the table row in a failure message, since the rows share the same
    // assertions.
    SCOPED_TRACE(c.line);
    g.rawFormats = c.selector;
    g.modeFlags = c.modeFlags;
    EXPECT_EQ(g.codecId(makeFourCC(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3])), c.codec);
  }
  g.rawFormats = RAW_ALL;
  g.modeFlags = 0;
  g.h264 = 0;
  EXPECT_EQ(g.codecId(kH264), 0);
}

TEST(GlobalSettings, OutputLists) {
  TglobalSettingsVideo g(nullptr, 0);
  const GUID defaults[] = {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YV12, MEDIASUBTYPE_YVYU,   MEDIASUBTYPE_UYVY,
                           MEDIASUBTYPE_RGB32, MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB555, MEDIASUBTYPE_RGB565};
  // The constructor has already built the list. This is an assertion that stops the test, because
  // the loop below indexes eight entries.
  ASSERT_EQ(g.outputs.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(g.outputs[i].subtype == defaults[i]) << i;
  EXPECT_EQ(g.outputs[0].fourcc, makeFourCC('Y', 'U', 'Y', '2'));
  EXPECT_EQ(g.outputs[1].bitCount, 12);
  // RGB formats have no FourCC here, so the bit count has to tell them apart.
  EXPECT_EQ(g.outputs[4].fourcc, 0u);
  EXPECT_EQ(g.outputs[4].bitCount, 32);
  // Switch numbers are not list positions: switch 1 controls YUY2, which stands at position 0 of
  // the list.
  g.outputSwitches[1] = 0;  // YUY2 off
  g.outputSwitches[7] = 0;  // RGB565 off
  g.buildOutputList();
  ASSERT_EQ(g.outputs.size(), 6u);
  EXPECT_TRUE(g.outputs[0].subtype == MEDIASUBTYPE_YV12);
  EXPECT_TRUE(g.outputs[5].subtype == MEDIASUBTYPE_RGB555);

  struct Case {
    int line;
    int codec;
    GUID first, second;
  } cases[] = {
      {ROW, 102, MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2},
      {ROW, 101, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YVYU},
      {ROW, 106, MEDIASUBTYPE_YV12, MEDIASUBTYPE_YUY2},
      {ROW, 109, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YVYU},  // IYUV has no entry of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each call starts from a fresh list instead of shuffling the previous result: after codec 102
    // has put RGB24 in front, codec 101 yields YUY2 and then YVYU. That second place also differs
    // from the constructor's order, where YV12 follows YUY2.
    g.reorderOutputsForInput(c.codec);
    ASSERT_EQ(g.outputs.size(), 8u);  // whatever the switches say
    EXPECT_TRUE(g.outputs[0].subtype == c.first);
    EXPECT_TRUE(g.outputs[1].subtype == c.second);
  }
}

const WCHAR kFilterKey[] = u"Software\\Pomu\\Pelko\\Settings\\filter";

// Exactly these subkeys under the filter settings key.
void SetPresetKeys(std::initializer_list<const WCHAR*> names) {
  HKEY parent = nullptr;
  // If the key does not exist there is nothing to delete, and RegCreateKeyExW below creates the
  // missing parents along with the subkey.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFilterKey, 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS) {
    WCHAR name[256];
    DWORD chars = 256;
    // Index 0 is asked for every time because each deletion moves the remaining subkeys down; a
    // rising index would skip some of them.
    while (RegEnumKeyExW(parent, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      ASSERT_EQ(RegDeleteKeyW(parent, name), ERROR_SUCCESS);
      // The call replaces chars with the length of the name it returned, 5 after "night", so the
      // full buffer size must be restored or a longer name would no longer fit.
      chars = 256;
    }
    RegCloseKey(parent);
  }
  for (const WCHAR* name : names) {
    HKEY key = nullptr;
    const CString path = CString(u"Software\\Pomu\\Pelko\\Settings\\filter\\") + name;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
}

TEST(Presets, LoadedFromTheRegistrysSubkeys) {
  SetPresetKeys({u"Default", u"night"});
  TpresetsVideo presets;
  presets.load();
  ASSERT_EQ(presets.size(), 2u);
  // The key is called Default but the preset carries the lower-case name.
  EXPECT_EQ(presets.at(0)->name, CString(u"default"));
  EXPECT_EQ(presets.at(1)->name, CString(u"night"));
  EXPECT_EQ(presets.find(u"NIGHT", false), presets.at(1));
  EXPECT_EQ(presets.find(u"day", false), nullptr);
  // With true as second argument a missing preset is appended and returned; with false the list
  // stays as it is.
  TvideoPreset* day = presets.find(u"day", true);
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(presets.size(), 3u);
  presets.load();  // only an empty list loads
  EXPECT_EQ(presets.size(), 3u);
  SetPresetKeys({});
}

TEST(Presets, DefaultsAndClone) {
  TvideoPreset p(u"night");
  EXPECT_EQ(p.subtitleValue, 16);
  EXPECT_EQ(p.pictProp.mode, 2);
  EXPECT_EQ(p.pictProp.contrast, 1.0);
  EXPECT_EQ(p.subtitles.face, CString(u"MS PGothic"));
  // Subtitle values lie in an array by position, so indexOf has to translate the parameter number
  // first.
  EXPECT_EQ(p.subtitles.values[TsubtitlesSettings::indexOf(809)], 0xFFFFFF);
  p.inputFlip = 1;
  p.expand.expandTop = 4;
  p.expansionNeeded = true;
  const auto copy = p.clone();
  EXPECT_EQ(copy->name, CString(u"night"));
  EXPECT_EQ(copy->inputFlip, 1);
  // The reset reaches beyond the subtitles to the expansion fields. The clone made before it keeps
  // its 4, which shows that the two share no state.
  p.resetSubtitles();
  EXPECT_EQ(p.expand.expandTop, 0);
  EXPECT_FALSE(p.expansionNeeded);
  EXPECT_EQ(copy->expand.expandTop, 4);
}

// The base with an IUnknown of its own, as the filter gives it.
class DecoderBase : public TffDecoderBase {
 public:
  // The base is constructed before the members whose addresses it receives, so its constructor may
  // store these pointers but not read through them. The settings are handed over in the body, once
  // they exist.
  DecoderBase() : TffDecoderBase(nullptr, u"test", &presets, &current, &graph), settings(&m_installPaths, 257) {
    setGlobalSettings(&settings);
  }
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Constant counts fit an object that lives on the test's stack: no Release may ever delete it.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  int chainResets = 0;
  int rebuilds = 0;

  TpresetsVideo presets;
  TvideoPreset* current = nullptr;
  IFilterGraph* graph = nullptr;
  TglobalSettingsVideo settings;

 protected:
  void resetFilterChain() override { ++chainResets; }
  void requestRebuild() override { ++rebuilds; }
};

TEST(DecoderBase, ParameterTableClamps) {
  DecoderBase base;
  base.chooseCurrentPreset();
  ASSERT_NE(base.current, nullptr);
  EXPECT_EQ(base.current->name, CString(u"default"));
  struct Case {
    int line;
    UINT id;
    // Out-of-range values are clamped and the write still reports S_OK: 806 turns 0 into 1 and 500
    // into 100, while 40 passes unchanged. Other numbers, such as 802 with -7, store what they are
    // given.
    int written, stored;
  } cases[] = {
      {ROW, 806, 0, 1},       {ROW, 806, 500, 100},  {ROW, 806, 40, 40},   {ROW, 803, 1, 2},
      {ROW, 803, 300, 255},   {ROW, 804, 1000, 900}, {ROW, 804, -5, 0},    {ROW, 808, -20, -10},
      {ROW, 808, 20, 10},     {ROW, 824, 0, 1},      {ROW, 825, 5, 2},     {ROW, 201, 300, 256},
      {ROW, 203, -1, 0},      {ROW, 204, 129, 128},  {ROW, 2006, 9, 6},    {ROW, 2008, 3, 2},
      {ROW, 2009, 2000000, 1000000}, {ROW, 2012, 101, 100}, {ROW, 7, 12345, 12345}, {ROW, 1301, 0, 0},
      {ROW, 1009, 2, 2},      {ROW, 1801, -300, -300}, {ROW, 301, 1, 1},   {ROW, 802, -7, -7},
      {ROW, 210, 5, 0},       {ROW, 211, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(base.writeParam(c.id, c.written), S_OK);
    // A value that no row expects, so a read that leaves it untouched is noticed.
    int value = -99;
    EXPECT_EQ(base.readParam(c.id, &value), S_OK);
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(base.paramValue(c.id), c.stored);
  }
  EXPECT_EQ(base.settings.outputSwitches[0], 0);
  EXPECT_EQ(base.settings.rawFormats, DWORD(RAW_YUV));
  // The row for 201 wrote 300; the clamped 256 must have arrived in the preset as a floating-point
  // value.
  EXPECT_EQ(base.current->pictProp.brightness, 256.0);
  int value = -1;
  // An unknown number gives S_FALSE, sets the output to 0 and accepts a null output pointer.
  EXPECT_EQ(base.readParam(999, &value), S_FALSE);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(base.readParam(999, nullptr), S_FALSE);
  EXPECT_EQ(base.writeParam(999, 1), S_FALSE);
  base.frameNumber = 42;
  EXPECT_EQ(base.paramValue(14), 42);
}

TEST(DecoderBase, PresetSelectionAndChainResets) {
  SetPresetKeys({u"night"});
  DecoderBase base;
  base.chooseCurrentPreset();
  EXPECT_EQ(base.presets.size(), 2u);
  TvideoPreset* first = base.current;
  // Choosing the first preset may reset the chain by itself, so later counts are taken relative to
  // this one.
  const int resets = base.chainResets;
  EXPECT_EQ(base.setCurrentPreset(first), S_OK);
  EXPECT_EQ(base.chainResets, resets);  // the same preset again: no reset
  EXPECT_EQ(base.selectPresetByName(u"NIGHT", FALSE), S_OK);
  EXPECT_EQ(base.current->name, CString(u"night"));
  EXPECT_EQ(base.chainResets, resets + 1);
  EXPECT_EQ(base.selectPresetByName(u"day", FALSE), S_FALSE);
  EXPECT_EQ(base.selectPresetByName(nullptr, TRUE), S_FALSE);
  EXPECT_EQ(base.setCurrentPreset(nullptr), E_POINTER);
  // A changed value of the picture-properties flag or the subtitle switch resets the chain.
  base.writeParam(205, 1);
  base.writeParam(205, 1);
  base.writeParam(801, 1);
  // One reset comes from selecting "night", one from the first write to 205 and one from 801; the
  // repeated write and the failed selections add none.
  EXPECT_EQ(base.chainResets, resets + 3);

  // Copies out and in; the current preset is found again in the new list.
  Tpresets copy;
  EXPECT_EQ(base.getPresets(&copy), S_OK);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_NE(copy.at(1), base.presets.at(1));
  copy.at(1)->inputFlip = 1;
  EXPECT_EQ(base.setPresets(&copy), S_OK);
  ASSERT_NE(base.current, nullptr);
  EXPECT_EQ(base.current->name, CString(u"night"));
  // The edited value shows that current points into the new list and not at the preset it had
  // before.
  EXPECT_EQ(base.current->inputFlip, 1);
  EXPECT_EQ(base.getPresets(nullptr), E_POINTER);
  // The decoder reports a list that is already filled as an error, whereas load on the list itself
  // just leaves it alone.
  EXPECT_EQ(base.loadPresets(), E_UNEXPECTED);  // not empty
  SetPresetKeys({});
}

TEST(DecoderBase, CropMarginsAndGraphlessOperations) {
  DecoderBase base;
  base.chooseCurrentPreset();
  const int rebuilds = base.rebuilds;
  base.resetCropMargins(3, 5, 7, 9);
  // Margins go down to even numbers: 3 becomes 2 and 9 becomes 8.
  EXPECT_EQ(base.current->expand.cropLeft, 2);
  EXPECT_EQ(base.current->expand.cropBottom, 8);
  EXPECT_TRUE(base.current->expansionNeeded);
  EXPECT_EQ(base.rebuilds, rebuilds + 1);
  base.settings.marginMode = 1;
  // In this margin mode the same arguments clear the margins instead of setting them, and no
  // expansion is needed any more.
  base.resetCropMargins(3, 5, 7, 9);
  EXPECT_EQ(base.current->expand.cropLeft, 0);
  EXPECT_FALSE(base.current->expansionNeeded);

  int seconds = 0;
  EXPECT_EQ(base.getPosition(&seconds), S_FALSE);
  // Without a graph there is no position; the -1 must replace the initial 0, which would be a
  // valid time.
  EXPECT_EQ(seconds, -1);
  EXPECT_EQ(base.seek(10), S_FALSE);
  EXPECT_EQ(base.notImplemented(0), E_NOTIMPL);
  EXPECT_EQ(base.constantZero(), 0);
  TglobalSettingsVideo* settings = nullptr;
  EXPECT_EQ(base.getSettings(&settings), S_OK);
  // The caller gets the decoder's own settings object, not a copy, so changes made through the
  // pointer take effect there.
  EXPECT_EQ(settings, &base.settings);
  EXPECT_EQ(base.getSettings(nullptr), E_POINTER);
  const InstallPaths* paths = nullptr;
  EXPECT_EQ(base.getInstallPaths(&paths), S_OK);
  EXPECT_FALSE(paths->installFolder.IsEmpty());  // the system folder without Install_Dir
}

}  // namespace
