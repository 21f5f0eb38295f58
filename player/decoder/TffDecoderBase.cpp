/*
 * Serves the decoder's settings interface: numbered parameters are mapped to integer fields of the
 * global settings or the current preset, and presets are loaded, copied and chosen. Reads and
 * writes share the lookup in intField; brightness, contrast and saturation go round it because
 * they are converted to and from floating point. The current preset and the graph are reached
 * through slots that the caller provides. Changing the preset, or one of two parameters, ends in
 * resetFilterChain, which a derived filter can override.
 */
#include "TffDecoderBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "TglobalSettingsVideo.h"
#include "TpresetsVideo.h"

namespace {

// Write clamps of the parameter table: a value below `low` becomes `low`,
// above `high` becomes `high`.
struct Clamp {
  UINT id;
  int low;
  int high;
};
constexpr Clamp kClamps[] = {
    {201, 0, 256},  {203, 0, 128},     {204, 0, 128},     {803, 2, 255},     {804, 0, 900},   {805, 0, 100},
    {806, 1, 100},  {808, -10, 10},    {810, 0, 100},     {811, 0, 100},     {824, 1, 100},   {825, 0, 2},
    {2006, 0, 6},   {2007, 0, 3},      {2008, 0, 2},      {2009, 0, 1000000}, {2010, 0, 1000000},
    {2011, 0, 1000000}, {2012, 0, 100},
};

// Ids without an entry pass through unchanged; 150 for id 2012 becomes 100.
int clampFor(UINT id, int value) {
  for (const Clamp& c : kClamps)
    if (c.id == id) return std::clamp(value, c.low, c.high);
  return value;
}

constexpr UINT kBrightness = 201, kContrast = 203, kSaturation = 204;
constexpr UINT kPictPropChanged = 205, kSubtitleSwitch = 801;

}  // namespace

// The two slots are dereferenced at each use, so a preset or graph set later is seen here. No
// preset is current until one is chosen.
TffDecoderBase::TffDecoderBase(IBaseFilter* filter, const WCHAR* description, TpresetsVideo* presets,
                               TvideoPreset** currentSlot, IFilterGraph** graphSlot)
    : m_presets(presets),
      m_currentPreset(currentSlot),
      m_filter(filter),
      m_graph(graphSlot),
      m_description(description ? description : u"") {
  std::srand(unsigned(std::time(nullptr)));
  m_installPaths.fill(nullptr);
  if (m_currentPreset) *m_currentPreset = nullptr;
}

void TffDecoderBase::setGlobalSettings(TglobalSettingsVideo* settings) {
  m_globalSettings = settings;
  if (m_globalSettings) m_globalSettings->reset();
}

// Returns a pointer into the live object, so a write through it takes effect at once. Null means
// an unknown id, or one whose owner (global settings or current preset) is absent. Ids 1301 to
// 1308 index the switches from 0: 1303 is outputSwitches[2].
int* TffDecoderBase::intField(UINT id) const {
  TglobalSettingsVideo* g = m_globalSettings;
  TvideoPreset* p = current();
  if (g) {
    switch (id) {
      case 7: return &g->modeFlags;
      case 1009: return reinterpret_cast<int*>(&g->rawFormats);
      case 1309: return &g->flag1309;
      case 2001: return &g->grabEveryPicture;
      case 2003: return &g->snapshotArea;
      case 2006: return &g->snapshotDigits;
      case 2007: return &g->snapshotFormat;
      case 2008: return &g->snapshotMode;
      case 2009: return &g->snapshotNumber;
      case 2010: return &g->rangeStart;
      case 2011: return &g->rangeEnd;
      case 2012: return &g->snapshotQuality;
      default:
        if (id >= 1301 && id <= 1308) return &g->outputSwitches[id - 1301];
        break;
    }
  }
  if (id == 14) return const_cast<int*>(&frameNumber);
  if (p) {
    switch (id) {
      case kPictPropChanged: return &p->pictProp.changed;
      case 213: return &p->pictProp.mode;
      case 301: return &p->inputFlip;
      case 302: return &p->outputFlip;
      case 825: return &p->subtitles.zoomPercent;
      case 1801: return &p->timeOffset;
      default: {
        const int index = TsubtitlesSettings::indexOf(int(id));
        if (index >= 0) return &p->subtitles.values[index];
        break;
      }
    }
  }
  return nullptr;
}

// Ids 210 to 212 answer fixed values, and the three picture values are cut to int. An id that
// cannot be read stores 0 and returns S_FALSE, so the caller's variable is defined even if the
// result is ignored.
STDMETHODIMP_(int) TffDecoderBase::readParam(UINT id, int* value) {
  if (!value) return S_FALSE;
  TvideoPreset* p = current();
  switch (id) {
    case 210: *value = 0; return S_OK;
    case 211:
    case 212: *value = 1; return S_OK;
    case kBrightness:
    case kContrast:
    case kSaturation:
      if (!p) break;
      *value = int(id == kBrightness ? p->pictProp.brightness
                                     : id == kContrast ? p->pictProp.contrast : p->pictProp.saturation);
      return S_OK;
    default:
      if (const int* field = intField(id)) {
        *value = *field;
        return S_OK;
      }
      break;
  }
  *value = 0;
  return S_FALSE;
}

STDMETHODIMP_(int) TffDecoderBase::paramValue(UINT id) {
  int value = 0;
  readParam(id, &value);
  return value;
}

// The value is clamped first, so the stored number can differ from the one passed. Writes to 210,
// 211 and 212 report success and store nothing.
STDMETHODIMP_(int) TffDecoderBase::writeParam(UINT id, int value) {
  TvideoPreset* p = current();
  value = clampFor(id, value);
  switch (id) {
    case 210:
    case 211:
    case 212: return S_OK;
    case kBrightness:
    case kContrast:
    case kSaturation:
      if (!p) return S_FALSE;
      (id == kBrightness ? p->pictProp.brightness : id == kContrast ? p->pictProp.contrast : p->pictProp.saturation) =
          double(value);
      return S_OK;
    default:
      break;
  }
  int* field = intField(id);
  if (!field) return S_FALSE;
  // Compared before the store, because afterwards the old value is gone; writing the same value
  // again does not reset the chain.
  const bool changed = *field != value;
  *field = value;
  if (changed && (id == kPictPropChanged || id == kSubtitleSwitch)) resetFilterChain();
  return S_OK;
}

STDMETHODIMP TffDecoderBase::setValuePairA(int a, int b) {
  m_pairA[0] = a, m_pairA[1] = b;
  return S_OK;
}

STDMETHODIMP TffDecoderBase::setValuePairB(int a, int b) {
  m_pairB[0] = a, m_pairB[1] = b;
  return S_OK;
}

STDMETHODIMP TffDecoderBase::getSettings(TglobalSettingsVideo** settings) {
  if (!settings) return E_POINTER;
  *settings = m_globalSettings;
  return S_OK;
}

STDMETHODIMP TffDecoderBase::getInstallPaths(const InstallPaths** paths) {
  if (!paths) return E_POINTER;
  *paths = &m_installPaths;
  return S_OK;
}

// Limits the target to the media's length: with a duration of 90, 120 seeks to 90 and -5 to 0. A
// call nested inside a running seek is refused with S_FALSE.
STDMETHODIMP TffDecoderBase::seek(int seconds) {
  if (m_seekBusy || !m_graph || !*m_graph) return S_FALSE;
  IMediaPosition* position = nullptr;
  if (FAILED((*m_graph)->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position))) || !position)
    return S_FALSE;
  m_seekBusy = true;
  REFTIME duration = 0;
  HRESULT hr = position->get_Duration(&duration);
  if (SUCCEEDED(hr)) hr = position->put_CurrentPosition(std::clamp(REFTIME(seconds), REFTIME(0), duration));
  position->Release();
  m_seekBusy = false;
  return hr;
}

// Rounds to the nearest second, 12.6 giving 13. The result is set to -1 first and keeps that value
// on every failure after the null check.
STDMETHODIMP TffDecoderBase::getPosition(int* seconds) {
  if (!seconds) return E_POINTER;
  *seconds = -1;
  if (!m_graph || !*m_graph) return S_FALSE;
  IMediaPosition* position = nullptr;
  if (FAILED((*m_graph)->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position))) || !position)
    return S_FALSE;
  REFTIME now = 0;
  const HRESULT hr = position->get_CurrentPosition(&now);
  position->Release();
  if (FAILED(hr)) return S_FALSE;
  *seconds = int(std::lround(now));
  return S_OK;
}

namespace {
// Borrows the graph's control interface for one call and releases it afterwards, so the callable
// must not keep the pointer. No graph gives E_UNEXPECTED, a graph without the interface
// E_NOINTERFACE.
template <typename Call>
HRESULT withControl(IFilterGraph** graph, Call call) {
  if (!graph || !*graph) return E_UNEXPECTED;
  IMediaControl* control = nullptr;
  if (FAILED((*graph)->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control))) || !control)
    return E_NOINTERFACE;
  const HRESULT hr = call(control);
  control->Release();
  return hr;
}
}  // namespace

STDMETHODIMP TffDecoderBase::stopGraph() {
  return withControl(m_graph, [](IMediaControl* c) { return c->Stop(); });
}

STDMETHODIMP TffDecoderBase::runGraph() {
  return withControl(m_graph, [](IMediaControl* c) { return c->Run(); });
}

STDMETHODIMP TffDecoderBase::notImplemented(int) { return E_NOTIMPL; }

STDMETHODIMP TffDecoderBase::loadPresets() {
  if (!m_presets || !m_presets->empty()) return E_UNEXPECTED;
  m_presets->load();
  return S_OK;
}

STDMETHODIMP TffDecoderBase::selectPresetByName(const WCHAR* name, BOOL create) {
  if (!name || !m_presets) return S_FALSE;
  TvideoPreset* p = m_presets->find(name, create != FALSE);
  if (!p) return S_FALSE;
  return setCurrentPreset(p);
}

STDMETHODIMP TffDecoderBase::getPresets(Tpresets* destination) {
  if (!destination) return E_POINTER;
  // The caller receives clones in place of whatever the destination held; without a preset list it
  // ends up empty.
  destination->clear();
  if (m_presets)
    for (size_t i = 0; i < m_presets->size(); ++i) destination->add(m_presets->at(i)->clone());
  return S_OK;
}

STDMETHODIMP TffDecoderBase::setPresets(const Tpresets* source) {
  if (!source) return E_POINTER;
  if (!m_presets) return E_UNEXPECTED;
  // The current preset lives in the list: keep its name to find it again.
  const CString currentName = current() ? current()->name : CString();
  // The slot is emptied before the list, so that it does not point at a preset that has been taken
  // out.
  if (m_currentPreset) *m_currentPreset = nullptr;
  m_presets->clear();
  for (size_t i = 0; i < source->size(); ++i) m_presets->add(source->at(i)->clone());
  // Looked up by name because the clones have new addresses; a name the new list lacks is created.
  if (!currentName.IsEmpty() && m_currentPreset) *m_currentPreset = m_presets->find(currentName, true);
  resetFilterChain();
  return S_OK;
}

STDMETHODIMP TffDecoderBase::getCurrentPreset(TvideoPreset** preset) {
  if (!preset) return E_POINTER;
  *preset = current();
  return S_OK;
}

// Compares addresses, so edits inside the preset that is already current go unnoticed here;
// presetChanged is the call for those.
STDMETHODIMP TffDecoderBase::setCurrentPreset(TvideoPreset* preset) {
  if (!preset || !m_currentPreset) return E_POINTER;
  if (*m_currentPreset != preset) {
    *m_currentPreset = preset;
    resetFilterChain();
  }
  return S_OK;
}

STDMETHODIMP TffDecoderBase::presetChanged() {
  resetFilterChain();
  return S_OK;
}

void TffDecoderBase::chooseCurrentPreset() {
  if (m_presets && m_presets->empty()) m_presets->load();
  if (m_globalSettings) selectPresetByName(m_globalSettings->defaultPresetName, TRUE);
  // Comes last because the margins are stored in the current preset, which the selection has just
  // set.
  resetCropMargins(0, 0, 0, 0);
}

// The values go into savedExpand and are then copied to expand, so both agree afterwards; a left
// margin of 7 becomes 6. Without a current preset nothing is stored and no rebuild is requested.
void TffDecoderBase::resetCropMargins(int left, int top, int right, int bottom) {
  TvideoPreset* p = current();
  if (!p) return;
  const bool zero = m_globalSettings && m_globalSettings->marginMode == 1;
  TexpandSettings& saved = p->savedExpand;
  saved.cropLeft = zero ? 0 : left & ~1;
  saved.cropTop = zero ? 0 : top & ~1;
  saved.cropRight = zero ? 0 : right & ~1;
  saved.cropBottom = zero ? 0 : bottom & ~1;
  saved.expandLeft = saved.expandRight = saved.expandTop = saved.expandBottom = 0;
  p->expand = saved;
  p->expansionNeeded = p->expand.anyMargin();
  requestRebuild();
}
