// Files dropped on windows.
#include <gtest/gtest.h>

#include "base/unicode.h"
#include "input_window.h"
#include "user/messagebox.h"

namespace {

using Drops = InputTest;

TEST_F(Drops, TheAcceptingWindowUpTheParentsGetsThePathsInWindowsForm) {
  HWND parent = MakeInputWindow(100, 100, 300, 200);
  ASSERT_NE(MakeInputWindow(50, 40, 100, 100, parent), nullptr);  // the drop lands on this child
  const char* paths[] = {"/tmp/a b.ts", "relative/x.ts", "/home/u/\xE6\x97\xA5\xE6\x9C\xAC.ts", "/bad\xFF.ts",
                         "/tmp/back\\slash"};
  // No window takes files yet.
  EXPECT_FALSE(PelkoInjectDrop(paths, 5, 170, 160));
  DragAcceptFiles(parent, TRUE);
  EXPECT_TRUE(GetWindowLongW(parent, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  PelkoClearMessageBoxHistory();
  ASSERT_TRUE(PelkoInjectDrop(paths, 5, 170, 160));  // over the child
  Pump();
  // The files taken first, then the box that names the others, the window's own.
  auto drops = TakeLogged({WM_DROPFILES, PELKO_WM_DROPREFUSED});
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].message, (UINT)WM_DROPFILES);
  EXPECT_EQ(drops[1].message, (UINT)PELKO_WM_DROPREFUSED);
  EXPECT_EQ(drops[0].hwnd, parent);
  EXPECT_EQ(drops[1].hwnd, parent);
  std::vector<PelkoMessageBoxRecord> boxes = PelkoMessageBoxHistory();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, parent);
  EXPECT_EQ(PelkoUtf16ToUtf8(boxes[0].text),
            "ファイル名に読み取れない文字が含まれているため、次のファイルは開けません。\nC:\\bad\uFFFD.ts\n\n"
            "次のファイルは開けません。\nrelative\\x.ts\nC:\\tmp\\back\\slash");
  HDROP drop = reinterpret_cast<HDROP>(drops[0].wParam);
  // Only the paths the system's code can open again through their Windows form are given.
  ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileW(drop, 0, nullptr, 0), 13u);  // without the NUL
  WCHAR name[64];
  EXPECT_EQ(DragQueryFileW(drop, 0, name, 64), 13u);
  EXPECT_EQ(std::u16string(name), u"C:\\tmp\\a b.ts");
  EXPECT_EQ(DragQueryFileW(drop, 1, name, 64), 15u);
  EXPECT_EQ(std::u16string(name), u"C:\\home\\u\\日本.ts");
  EXPECT_EQ(DragQueryFileW(drop, 0, name, 5), 4u);  // cut to fit, with its NUL
  EXPECT_EQ(std::u16string(name), u"C:\\t");
  EXPECT_EQ(DragQueryFileW(drop, 2, name, 64), 0u);
  POINT at{};
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  EXPECT_EQ(at.x, 70);
  EXPECT_EQ(at.y, 60);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);

  // Nothing that maps gives no drop, only the box.
  PelkoClearMessageBoxHistory();
  const char* unmappable[] = {"/bad\xFF.ts"};
  EXPECT_TRUE(PelkoInjectDrop(unmappable, 1, 170, 160));
  Pump();
  EXPECT_EQ(TakeMessages({WM_DROPFILES, PELKO_WM_DROPREFUSED}), (std::vector<UINT>{PELKO_WM_DROPREFUSED}));
  boxes = PelkoMessageBoxHistory();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"C:\\bad\uFFFD.ts"), std::u16string::npos);

  // A window held off, as a modal window's owner is, takes no drop and shows
  // no box, neither on itself nor on a child.
  PelkoClearMessageBoxHistory();
  EnableWindow(parent, FALSE);
  EXPECT_FALSE(PelkoInjectDrop(paths, 5, 170, 160));
  EXPECT_FALSE(PelkoInjectDrop(paths, 5, 110, 110));
  Pump();
  EXPECT_TRUE(TakeMessages({WM_DROPFILES, PELKO_WM_DROPREFUSED}).empty());
  EXPECT_TRUE(PelkoMessageBoxHistory().empty());
  EnableWindow(parent, TRUE);

  // A window that stops accepting gets none.
  DragAcceptFiles(parent, FALSE);
  EXPECT_FALSE(PelkoInjectDrop(paths, 1, 170, 160));
  DestroyWindow(parent);
}

}  // namespace
