// tooltips_class32: the tools, the pointer events relayed to it, the delays
// (on the layer's clock) before the tip shows and after which it goes, the
// topmost popup that shows the text on the screen by the pointer, and the
// watch that takes the tip away once the pointer can no longer be on its tool.
#pragma once

#include <string>
#include <vector>

#include "commctrl/control_window.h"
#include "commctrl/tooltips.h"

namespace pelko::commctrl {

class TooltipControl : public ControlBase {
 public:
  TooltipControl(HWND window, const CREATESTRUCTW& create);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();

 private:
  struct Tool {
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE instance = nullptr;
    std::u16string text;
    UINT stringId = 0;     // text from the string table when not 0
    bool callback = false;  // text asked with TTN_GETDISPINFOW
    LPARAM lParam = 0;
  };

  int FindTool(HWND window, UINT_PTR id) const;
  int ToolAt(const MSG& message) const;
  BOOL AddTool(const TTTOOLINFOW& info);
  void SetText(Tool& tool, const TTTOOLINFOW& info);
  std::u16string TextOf(const Tool& tool) const;
  void Relay(const MSG& message);
  void Show();
  void Pop();
  bool PointerStillOnTool() const;
  SIZE TipSize(const std::u16string& text) const;
  void Paint(HDC dc);
  UINT Delay(int which) const;

  std::vector<Tool> m_tools;
  bool m_active = true;
  int m_current = -1;   // tool under the pointer
  bool m_shown = false;
  bool m_clicked = false;  // a press on the current tool keeps its tip away until the pointer leaves it
  std::u16string m_shownText;
  int m_maxWidth = -1;
  RECT m_margin{0, 0, 0, 0};
  int m_delays[4] = {-1, -1, -1, -1};  // by TTDT_, -1 for the automatic value
  COLORREF m_bkColor;
  COLORREF m_textColor;
};

}  // namespace pelko::commctrl
