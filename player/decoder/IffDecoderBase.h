// The decoder base's internal interface: numeric-id access to the global
// settings and the current preset, preset selection, and a few graph
// operations. Its IID is never queried.
#pragma once

#include <streams.h>

class TglobalSettingsVideo;
class Tpresets;
class TvideoPreset;
class InstallPaths;

struct IffDecoderBase : public IUnknown {
  STDMETHOD_(int, readParam)(UINT id, int* value) PURE;
  STDMETHOD_(int, paramValue)(UINT id) PURE;
  STDMETHOD_(int, writeParam)(UINT id, int value) PURE;
  STDMETHOD(setValuePairA)(int a, int b) PURE;
  STDMETHOD(setValuePairB)(int a, int b) PURE;
  STDMETHOD(getSettings)(TglobalSettingsVideo** settings) PURE;
  STDMETHOD(getInstallPaths)(const InstallPaths** paths) PURE;
  STDMETHOD(seek)(int seconds) PURE;
  STDMETHOD(getPosition)(int* seconds) PURE;
  STDMETHOD(stopGraph)() PURE;
  STDMETHOD(runGraph)() PURE;
  STDMETHOD(notImplemented)(int argument) PURE;
  STDMETHOD(loadPresets)() PURE;
  STDMETHOD(selectPresetByName)(const WCHAR* name, BOOL create) PURE;
  STDMETHOD(getPresets)(Tpresets* destination) PURE;
  STDMETHOD(setPresets)(const Tpresets* source) PURE;
  STDMETHOD(getCurrentPreset)(TvideoPreset** preset) PURE;
  STDMETHOD(setCurrentPreset)(TvideoPreset* preset) PURE;
  STDMETHOD(presetChanged)() PURE;
  virtual ~IffDecoderBase() = default;
  STDMETHOD_(int, constantZero)() PURE;
};
