// Path brackets: BeginPath, EndPath, CloseFigure, AbortPath and GetPath.
#include "gdi/paths.h"

#include <cstring>

#include "base/errors.h"
#include "gdi/path_state.h"

using namespace pelko::gdi;

namespace pelko::gdi {

// Starts a figure at p. Points and types are parallel arrays, so each step must add to or remove
// from both.
void PathState::MoveTo(POINT p) {
  // A figure of a lone move leaves nothing behind.
  if (!types.empty() && types.back() == PT_MOVETO) {
    // Consecutive moves collapse into the last one, so the type already stored stays right.
    points.back() = p;
  } else {
    points.push_back(p);
    types.push_back(PT_MOVETO);
  }
  figureOpen = true;
}

void PathState::LineTo(POINT p) {
  points.push_back(p);
  types.push_back(PT_LINETO);
}

// Adds three points, all typed PT_BEZIERTO; the curve starts at the point already last in the
// path.
void PathState::BezierTo(POINT control1, POINT control2, POINT end) {
  for (POINT p : {control1, control2, end}) {
    points.push_back(p);
    types.push_back(PT_BEZIERTO);
  }
}

void PathState::CloseFigure() {
  // The flag is added to the last point's kind: a line's 0x02 becomes 0x03, a curve's 0x04 becomes
  // 0x05. A lone move is left unmarked, so that MoveTo and DropTrailingMove still recognise it.
  if (figureOpen && !types.empty() && types.back() != PT_MOVETO) types.back() |= PT_CLOSEFIGURE;
  figureOpen = false;
}

}  // namespace pelko::gdi

namespace {

// A lone move at the end of a path is no figure.
void DropTrailingMove(PathState& path) {
  if (!path.types.empty() && path.types.back() == PT_MOVETO) {
    path.types.pop_back();
    path.points.pop_back();
  }
}

// Runs `change` on the path the DC is recording; fails when it records none.
template <typename Fn>
BOOL WithRecordingPath(HDC handle, Fn change) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  PathState* path = RecordingPath(*dc);
  if (path == nullptr) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  // The change runs with the lock held, so no other GDI call that takes it can alter the path
  // meanwhile.
  change(*path);
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI BeginPath(HDC handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  // A fresh state replaces any earlier path, even one whose bracket is still open.
  dc->path = std::make_shared<PathState>();
  dc->path->open = true;
  return TRUE;
}

extern "C" BOOL WINAPI EndPath(HDC handle) {
  return WithRecordingPath(handle, [](PathState& path) {
    DropTrailingMove(path);
    path.open = false;
  });
}

extern "C" BOOL WINAPI CloseFigure(HDC handle) {
  return WithRecordingPath(handle, [](PathState& path) { path.CloseFigure(); });
}

// Succeeds even when the DC has no path, unlike EndPath and CloseFigure, which need an open
// bracket.
extern "C" BOOL WINAPI AbortPath(HDC handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  dc->path.reset();
  return TRUE;
}

extern "C" int WINAPI GetPath(HDC handle, LPPOINT points, LPBYTE types, int size) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return -1;
  // The path is readable only after EndPath. Reading does not discard it, so it can be fetched
  // repeatedly.
  if (!dc->path || dc->path->open) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return -1;
  }
  const int count = static_cast<int>(dc->path->points.size());
  // The size query comes before the pointer checks, so a caller may pass null arrays to learn how
  // much to allocate.
  if (size == 0) return count;
  if (size < count || points == nullptr || types == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::memcpy(points, dc->path->points.data(), count * sizeof(POINT));
  std::memcpy(types, dc->path->types.data(), count);
  return count;
}
