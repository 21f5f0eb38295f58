// The fixture of the tests that start the player's main window on the
// simulated tuner's broadcast and show it on the test's own X screen: the
// filter servers registered for the suite, the sample broadcast playing, the
// window manager running in the programs built with one, and the player
// closed after each test.
#pragma once

#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"

class LiveScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override {
#ifdef TEST_WINDOW_MANAGER
    if (!TestXvfb().Display().empty()) {
      ASSERT_TRUE(TestWindowManagerReady()) << TEST_WINDOW_MANAGER << " does not run (its package?)";
    }
#endif
    LiveEnvironment::PlaySampleBroadcast();
  }
  void TearDown() override {
    if (shell_test::App().GetMainWndHandle() != nullptr) shell_test::ClosePlayer();
  }
};
