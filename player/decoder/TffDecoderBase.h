// The video decoder filter's second base: the parameter table over the
// global settings and the current preset, preset choice and copying, and
// seeking and running the graph. The filter answers IUnknown.
#pragma once

#include <afx.h>
#include <streams.h>

#include "IffDecoderBase.h"
#include "InstallPaths.h"

class TglobalSettingsVideo;
class TpresetsVideo;

class TffDecoderBase : public IffDecoderBase {
 public:
  TffDecoderBase(IBaseFilter* filter, const WCHAR* description, TpresetsVideo* presets, TvideoPreset** currentSlot,
                 IFilterGraph** graphSlot);
  // The filter builds its settings on the path record, then hands them here.
  void setGlobalSettings(TglobalSettingsVideo* settings);

  STDMETHODIMP_(int) readParam(UINT id, int* value) override;
  STDMETHODIMP_(int) paramValue(UINT id) override;
  STDMETHODIMP_(int) writeParam(UINT id, int value) override;
  STDMETHODIMP setValuePairA(int a, int b) override;
  STDMETHODIMP setValuePairB(int a, int b) override;
  STDMETHODIMP getSettings(TglobalSettingsVideo** settings) override;
  STDMETHODIMP getInstallPaths(const InstallPaths** paths) override;
  STDMETHODIMP seek(int seconds) override;
  STDMETHODIMP getPosition(int* seconds) override;
  STDMETHODIMP stopGraph() override;
  STDMETHODIMP runGraph() override;
  STDMETHODIMP notImplemented(int argument) override;
  STDMETHODIMP loadPresets() override;
  STDMETHODIMP selectPresetByName(const WCHAR* name, BOOL create) override;
  STDMETHODIMP getPresets(Tpresets* destination) override;
  STDMETHODIMP setPresets(const Tpresets* source) override;
  STDMETHODIMP getCurrentPreset(TvideoPreset** preset) override;
  STDMETHODIMP setCurrentPreset(TvideoPreset* preset) override;
  STDMETHODIMP presetChanged() override;
  STDMETHODIMP_(int) constantZero() override { return 0; }

  // Loads the list when empty, makes the default-named preset current
  // (creating it) and resets the crop margins.
  void chooseCurrentPreset();
  // Margins rounded down to even; all 0 in margin mode 1.
  void resetCropMargins(int left, int top, int right, int bottom);

  // Read as parameter 14; the filter counts it.
  int frameNumber = 0;

 protected:
  // The filter resets its chain (under its lock 5) and re-creates its
  // converter and mixer at the next picture; the base records the requests.
  virtual void resetFilterChain() { m_filterChainResetRequested = true; }
  virtual void requestRebuild() { m_rebuildRequested = true; }

  TglobalSettingsVideo* m_globalSettings = nullptr;
  TpresetsVideo* m_presets;
  TvideoPreset** m_currentPreset;
  IBaseFilter* m_filter;
  IFilterGraph** m_graph;
  CString m_description;
  InstallPaths m_installPaths;
  int m_pairA[2] = {};
  int m_pairB[2] = {};
  bool m_seekBusy = false;
  bool m_filterChainResetRequested = false;
  bool m_rebuildRequested = false;

 private:
  int* intField(UINT id) const;
  TvideoPreset* current() const { return m_currentPreset ? *m_currentPreset : nullptr; }
};
