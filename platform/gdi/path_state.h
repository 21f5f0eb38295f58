// The path of a DC (layer-internal): the figures recorded while a bracket is
// open, in device coordinates, kept after EndPath until read or discarded.
#pragma once

#include <string_view>
#include <vector>

#include "gdi/dc_object.h"
#include "gdi/paths.h"

namespace pelko::gdi {

struct PathState {
  bool open = false;          // between BeginPath and EndPath
  bool figureOpen = false;    // the last figure has not been closed
  std::vector<POINT> points;
  std::vector<BYTE> types;

  void MoveTo(POINT p);
  void LineTo(POINT p);
  void BezierTo(POINT control1, POINT control2, POINT end);
  // Marks the last point of the open figure as closing it.
  void CloseFigure();
};

// The path a drawing call on this DC adds to, or null when no bracket is open.
inline PathState* RecordingPath(DeviceContext& dc) { return dc.path && dc.path->open ? dc.path.get() : nullptr; }

// Adds the glyph outlines of a text run whose cells' top-left corner lies at
// device point (x, y), each character advanced as given.
void AddTextOutlines(DeviceContext& dc, PathState& path, int x, int y, std::u16string_view text,
                     const std::vector<int>& advances);

}  // namespace pelko::gdi
