// The engine's drawing surface of the video window as the main window sees it.
#pragma once

#include "DDrawObject.h"
#include "EnginePlayer.h"
#include "PlaybackTargets.h"

// Adapts the drawing object to the surface interfaces, so callers can work through those without
// knowing CDDrawObject. The object is held by value and lives exactly as long as this wrapper.
// Calls pass straight through to it, or set its public fields where it has no matching method.
// SetPlayer links it to the engine it draws for.
class CEngineSurface : public CPlaybackSurface {
 public:
  explicit CEngineSurface(HWND window) : m_object(window) {}

  CDDrawObject& Object() { return m_object; }

  // CEventSurface
  void UpdateSurface(CEventPlayer*, int redrawAll) override { m_object.UpdateSurface(redrawAll); }
  void SetBinaryCaption(const BYTE* data, int length) override { m_object.SetBinaryCaption(data, length); }
  void ClearCaption() override { m_object.ClearCaption(); }

  // CPlaybackSurface
  bool Initialize(COLORREF colorKey, int reserved) override { return m_object.Initialize(colorKey, reserved); }
  void SetPlayer(CPlaybackPlayer* player) override {
    // The cast yields null for a null player and for a player of another class, and the drawing
    // object is then left without an engine. The pointer stored is borrowed, so call SetPlayer
    // again before that player is destroyed.
    auto* engine = dynamic_cast<CEnginePlayer*>(player);
    m_object.m_player = engine != nullptr ? &engine->Engine() : nullptr;
  }
  void SetColorKeyFill(int fill) override { m_object.m_colorKeyFill = fill; }
  void SetBackground(HBITMAP picture, CWnd* repaint, int stretch) override {
    m_object.SetBackground(picture, repaint, stretch);
  }
  bool SetFullScreen(BYTE on) override { return m_object.SetFullScreen(on); }
  int SetOSD(const WCHAR* text) override { return m_object.SetOSD(text); }
  void Redraw() override { m_object.Redraw(); }
  void SetWindowRect(const RECT& rect) override { m_object.SetWindowRect(rect); }
  void SetVideoRect(const RECT& rect) override { m_object.SetVideoRect(rect); }
  int UpdateSurfaceNow(int full) override { return m_object.UpdateSurface(full); }
  void SetOSDStyle(const OsdStyle& style) override { m_object.SetOSDStyle(style); }
  void SetCaptionStyle(const OsdStyle& style) override { m_object.SetCaptionStyle(style); }
  void SetDisplaySize(int width, int height) override {
    m_object.m_videoWidth = width;
    m_object.m_videoHeight = height;
  }
  void SetCaptionMode(int mode, BYTE on) override {
    m_object.m_captionMode = mode;
    m_object.m_showCaptions = on;
  }
  void SetDrawEnabled(int value) override { m_object.m_drawEnabled = value; }

 private:
  CDDrawObject m_object;
};
