// Text in a path bracket: each glyph's outline in device coordinates, y down,
// rounded to whole pixels as GDI gives them. TrueType's quadratic arcs are
// raised to cubic Béziers; every contour is a closed figure.
#include <ft2build.h>
#include FT_OUTLINE_H

#include <cmath>

#include "gdi/font_object.h"
#include "gdi/path_state.h"
#include "gdi/sized_face.h"
#include "gdi/text_layout.h"

namespace pelko::gdi {
namespace {

struct Decomposer {
  PathState& path;
  TextDirection dir;
  double penX = 0, penY = 0;  // the glyph's origin on the baseline, device coordinates
  // The exact current point in FreeType units (1/64 pixel, y up).
  double lastX = 0, lastY = 0;
  POINT start{0, 0};
  bool inFigure = false;

  POINT Device(double x, double y) const {
    const double along = x / 64.0, down = -y / 64.0;
    return POINT{static_cast<LONG>(std::lround(penX + dir.X(along, down))),
                 static_cast<LONG>(std::lround(penY + dir.Y(along, down)))};
  }
  void Finish() {
    // The closing line back to the figure's start is implied by the close.
    if (!inFigure) return;
    inFigure = false;
    if (path.types.size() >= 2 && path.types.back() == PT_LINETO && path.points.back().x == start.x &&
        path.points.back().y == start.y) {
      path.points.pop_back();
      path.types.pop_back();
    }
    path.CloseFigure();
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decomposer*>(user);
  d.Finish();
  d.start = d.Device(to->x, to->y);
  d.path.MoveTo(d.start);
  d.inFigure = true;
  d.lastX = to->x;
  d.lastY = to->y;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decomposer*>(user);
  d.path.LineTo(d.Device(to->x, to->y));
  d.lastX = to->x;
  d.lastY = to->y;
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decomposer*>(user);
  // The cubic with the same curve: controls two thirds of the way from each
  // end towards the quadratic control point.
  const double c1x = d.lastX + 2.0 / 3.0 * (control->x - d.lastX), c1y = d.lastY + 2.0 / 3.0 * (control->y - d.lastY);
  const double c2x = to->x + 2.0 / 3.0 * (control->x - to->x), c2y = to->y + 2.0 / 3.0 * (control->y - to->y);
  d.path.BezierTo(d.Device(c1x, c1y), d.Device(c2x, c2y), d.Device(to->x, to->y));
  d.lastX = to->x;
  d.lastY = to->y;
  return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decomposer*>(user);
  d.path.BezierTo(d.Device(control1->x, control1->y), d.Device(control2->x, control2->y), d.Device(to->x, to->y));
  d.lastX = to->x;
  d.lastY = to->y;
  return 0;
}

}  // namespace

void AddTextOutlines(DeviceContext& dc, PathState& path, int x, int y, std::u16string_view text,
                     const std::vector<int>& advances) {
  SizedFace& face = *FaceOf(*dc.state.font);
  static const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  Decomposer decomposer{path, TextDirection(dc.state.font->log.lfEscapement)};
  const int ascent = face.Metrics().tmAscent;
  int along = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (FT_Outline* outline = face.LoadOutline(text[i])) {
      decomposer.penX = x + decomposer.dir.X(along, ascent);
      decomposer.penY = y + decomposer.dir.Y(along, ascent);
      FT_Outline_Decompose(outline, &funcs, &decomposer);
      decomposer.Finish();
    }
    along += advances[i];
  }
}

}  // namespace pelko::gdi
