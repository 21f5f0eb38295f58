// The real main window on the real engine and the simulated tuner playing
// the sample broadcast: what the live tests of the whole window share.
#pragma once

#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "shell_test_support.h"

namespace live_window {

using app_test::StationIndex;
// The sample stations' frequencies (UHF 27, 25, 21).
inline constexpr int kSampleStationsKHz[] = {557143, 545143, 521143};

class LiveMainWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override;
  void TearDown() override;
  // The started player's window with the Tokyo region's channels, or NULL.
  CMenuWnd* StartWindow();
  void Keep(HWND window, const std::string& name) { app_test::KeepWindowPicture(window, name); }
};

}  // namespace live_window
