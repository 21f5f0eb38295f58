// Which windows an invalidation or a show marks for painting: a parent's
// painting lands on the children it does not clip, so they are marked where
// it covers them (frames too); a window shown paints with all its visible
// children.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "test_window.h"

namespace {

// What a window is to paint: nothing, its frame alone, or a box of its client area.
struct Marked {
  bool pending = false;
  RECT box{};
  bool operator==(const Marked& o) const { return pending == o.pending && EqualRect(&box, &o.box); }
};

std::ostream& operator<<(std::ostream& out, const Marked& m) {
  if (!m.pending) return out << "clean";
  return out << "{" << m.box.left << "," << m.box.top << "," << m.box.right << "," << m.box.bottom << "}";
}

const Marked kClean{};
Marked Box(LONG l, LONG t, LONG r, LONG b) { return Marked{true, RECT{l, t, r, b}}; }
const Marked kFrameOnly{true, RECT{}};

// A 200 x 100 popup P holding A (10,10 60x40) with G (5,5 20x20) in it, and B
// (100,10 60x40) with a one-pixel border.
class UpdateRegions : public testing::Test {
 protected:
  void Make(DWORD parentStyle, DWORD aStyle, DWORD gStyle) {
    p = CreateWindowExW(0, TestWindowClass(), u"", WS_POPUP | parentStyle, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                        nullptr);
    a = CreateWindowExW(0, TestWindowClass(), u"", WS_CHILD | aStyle, 10, 10, 60, 40, p, nullptr, nullptr, nullptr);
    g = CreateWindowExW(0, TestWindowClass(), u"", WS_CHILD | gStyle, 5, 5, 20, 20, a, nullptr, nullptr, nullptr);
    b = CreateWindowExW(0, TestWindowClass(), u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 100, 10, 60, 40, p, nullptr,
                        nullptr, nullptr);
    for (HWND w : {p, a, g, b}) ValidateRect(w, nullptr);
  }
  void TearDown() override {
    if (p) DestroyWindow(p);
  }
  static Marked MarkOf(HWND w) {
    Marked m;
    RECT any{};
    m.pending = GetUpdateRect(w, &any, FALSE) != FALSE;
    if (!m.pending) return m;
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(w, area, FALSE);
    GetRgnBox(area, &m.box);
    DeleteObject(area);
    return m;
  }
  HWND p = nullptr, a = nullptr, g = nullptr, b = nullptr;
};

#define ROW(...) \
  Row { __LINE__, __VA_ARGS__ }

TEST_F(UpdateRegions, InvalidatingAWindowMarksTheChildrenItsPaintingCovers) {
  using Op = std::function<void(HWND p, HWND a)>;
  const RECT corner{0, 0, 30, 30};
  struct Row {
    int line;
    DWORD parentStyle, aStyle;
    Op op;
    Marked wantP, wantA, wantG, wantB;
  };
  const Row rows[] = {
      ROW(WS_VISIBLE, WS_VISIBLE, [](HWND p, HWND) { InvalidateRect(p, nullptr, TRUE); }, Box(0, 0, 200, 100),
          Box(0, 0, 60, 40), Box(0, 0, 20, 20), Box(0, 0, 58, 38)),
      // The parent's rectangle reaches the child and the grandchild in their own coordinates.
      ROW(WS_VISIBLE, WS_VISIBLE, [&](HWND p, HWND) { InvalidateRect(p, &corner, FALSE); }, Box(0, 0, 30, 30),
          Box(0, 0, 20, 20), Box(0, 0, 15, 15), kClean),
      // Over the border of B only: B's frame is drawn again, its client area is untouched.
      ROW(WS_VISIBLE, WS_VISIBLE,
          [](HWND p, HWND) {
            const RECT edge{100, 20, 101, 30};
            InvalidateRect(p, &edge, TRUE);
          },
          Box(100, 20, 101, 30), kClean, kClean, kFrameOnly),
      ROW(WS_VISIBLE, WS_VISIBLE,
          [](HWND p, HWND) {
            HRGN two = CreateRectRgn(0, 0, 15, 15);
            HRGN right = CreateRectRgn(150, 0, 200, 100);
            CombineRgn(two, two, right, RGN_OR);
            InvalidateRgn(p, two, TRUE);
            DeleteObject(right);
            DeleteObject(two);
          },
          Box(0, 0, 200, 100), Box(0, 0, 5, 5), kClean, Box(49, 0, 58, 38)),
      // A child's invalidation goes down, never up.
      ROW(WS_VISIBLE, WS_VISIBLE, [](HWND, HWND a) { InvalidateRect(a, nullptr, TRUE); }, kClean, Box(0, 0, 60, 40),
          Box(0, 0, 20, 20), kClean),
      // Clipped children are left alone, at each level.
      ROW(WS_VISIBLE | WS_CLIPCHILDREN, WS_VISIBLE, [](HWND p, HWND) { InvalidateRect(p, nullptr, TRUE); },
          Box(0, 0, 200, 100), kClean, kClean, kClean),
      ROW(WS_VISIBLE, WS_VISIBLE | WS_CLIPCHILDREN, [](HWND p, HWND) { InvalidateRect(p, nullptr, TRUE); },
          Box(0, 0, 200, 100), Box(0, 0, 60, 40), kClean, Box(0, 0, 58, 38)),
      // A hidden child and what it holds are not painted.
      ROW(WS_VISIBLE, 0, [](HWND p, HWND) { InvalidateRect(p, nullptr, TRUE); }, Box(0, 0, 200, 100), kClean, kClean,
          Box(0, 0, 58, 38)),
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    Make(row.parentStyle, row.aStyle, WS_VISIBLE);
    row.op(p, a);
    EXPECT_EQ(MarkOf(p), row.wantP);
    EXPECT_EQ(MarkOf(a), row.wantA);
    EXPECT_EQ(MarkOf(g), row.wantG);
    EXPECT_EQ(MarkOf(b), row.wantB);
    DestroyWindow(p);
    p = nullptr;
  }
}

TEST_F(UpdateRegions, AWindowShownPaintsWithItsVisibleChildren) {
  using Op = std::function<void(HWND p, HWND a)>;
  struct Row {
    int line;
    DWORD parentStyle, aStyle, gStyle;
    Op op;
    Marked wantP, wantA, wantG, wantB;
  };
  const Row rows[] = {
      // Clipping its children or not, a window shown paints them all.
      ROW(0, WS_VISIBLE, WS_VISIBLE, [](HWND p, HWND) { ShowWindow(p, SW_SHOWNA); }, Box(0, 0, 200, 100),
          Box(0, 0, 60, 40), Box(0, 0, 20, 20), Box(0, 0, 58, 38)),
      ROW(WS_CLIPCHILDREN, WS_VISIBLE | WS_CLIPCHILDREN, WS_VISIBLE, [](HWND p, HWND) { ShowWindow(p, SW_SHOWNA); },
          Box(0, 0, 200, 100), Box(0, 0, 60, 40), Box(0, 0, 20, 20), Box(0, 0, 58, 38)),
      // A child shown paints with its own children; its parent and siblings stay as they are.
      ROW(WS_VISIBLE, 0, WS_VISIBLE, [](HWND, HWND a) { ShowWindow(a, SW_SHOW); }, kClean, Box(0, 0, 60, 40),
          Box(0, 0, 20, 20), kClean),
      ROW(WS_VISIBLE, 0, WS_VISIBLE,
          [](HWND, HWND a) { SetWindowPos(a, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW); },
          kClean, Box(0, 0, 60, 40), Box(0, 0, 20, 20), kClean),
      // A child still hidden stays so.
      ROW(WS_VISIBLE, 0, 0, [](HWND, HWND a) { ShowWindow(a, SW_SHOW); }, kClean, Box(0, 0, 60, 40), kClean, kClean),
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    Make(row.parentStyle, row.aStyle, row.gStyle);
    row.op(p, a);
    EXPECT_EQ(MarkOf(p), row.wantP);
    EXPECT_EQ(MarkOf(a), row.wantA);
    EXPECT_EQ(MarkOf(g), row.wantG);
    EXPECT_EQ(MarkOf(b), row.wantB);
    DestroyWindow(p);
    p = nullptr;
  }
}

}  // namespace
