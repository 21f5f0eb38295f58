#include "dialog_test_support.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/unicode.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

bool ReadPng(const std::string& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  out.width = (int)image.width;
  out.height = (int)image.height;
  out.pixels.resize((size_t)out.width * out.height);
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16;
  return true;
}

}  // namespace

void Pump(HWND dialog) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Click(HWND window, int x, int y) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
}

void Tap(UINT key, const std::vector<UINT>& held) {
  for (UINT h : held) PelkoInjectKey(h, 0, TRUE, 0);
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
  for (auto it = held.rbegin(); it != held.rend(); ++it) PelkoInjectKey(*it, 0, FALSE, 0);
}

void Type(const std::u16string& text) { PelkoInjectText(text.c_str()); }

std::vector<Notification>& Notifications() {
  static std::vector<Notification> seen;
  return seen;
}

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      Notifications().push_back(Notification{LOWORD(wParam), HIWORD(wParam)});
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

int FocusedId() {
  HWND focus = GetFocus();
  return focus ? GetDlgCtrlID(focus) : 0;
}

void ExpectLooksLike(HWND topLevel, const std::string& name) {
  Pump();
  const std::string golden = std::string(PELKO_DIALOGS_GOLDEN) + "/" + name + ".png";
  const std::string actual = (std::filesystem::temp_directory_path() / ("dialogs-" + name + ".png")).string();
  if (std::getenv("PELKO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(PelkoSaveWindowImage(topLevel, PelkoUtf8ToUtf16(golden).c_str()));
    return;
  }
  ASSERT_TRUE(PelkoSaveWindowImage(topLevel, PelkoUtf8ToUtf16(actual).c_str()));
  Picture want, got;
  ASSERT_TRUE(ReadPng(golden, want)) << golden;
  ASSERT_TRUE(ReadPng(actual, got)) << actual;
  ASSERT_EQ(want.width, got.width) << name;
  ASSERT_EQ(want.height, got.height) << name;
  int differing = 0;
  for (size_t i = 0; i < want.pixels.size(); ++i) differing += want.pixels[i] != got.pixels[i];
  EXPECT_EQ(differing, 0) << name << ": see " << actual;
}

void DialogTest::SetUp() { Notifications().clear(); }

namespace {

// A key let go after its dialog ended reaches no window, so the thread still
// thinks it down; modifiers are let go where a window hears it.
void ReleaseModifiers() {
  HWND sink = CreateWindowExW(0, u"Static", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr);
  PelkoInjectFocus(sink);
  SetFocus(sink);
  for (UINT key : {VK_LMENU, VK_RMENU, VK_LCONTROL, VK_RCONTROL, VK_LSHIFT, VK_RSHIFT}) PelkoInjectKey(key, 0, FALSE, 0);
  Pump();
  DestroyWindow(sink);
}

}  // namespace

void DialogTest::TearDown() {
  ReleaseModifiers();
  ReleaseCapture();
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM) -> BOOL {
        DestroyWindow(w);
        return TRUE;
      },
      0);
  Pump();
}
