/*
 * Checks painted pictures against stored PNGs. The window check either saves the golden anew or
 * saves the picture, reads it back and hands it to the general comparison. That comparison does
 * not look at the update switch itself.
 */
#include "golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/unicode.h"
#include "display/framebuffer.h"

bool UpdatingGoldens() {
  // Only the exact value 1 turns updating on; unset, empty or "true" still compares.
  const char* update = std::getenv("PELKO_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

void ExpectLikeGolden(const PngPicture& picture, const std::string& golden, const std::string& shown, int tolerance,
                      int allowed) {
  const std::optional<PngPicture> want = ReadPng(golden);
  ASSERT_TRUE(want) << golden << " is missing: run with PELKO_UPDATE_GOLDEN=1 and look at it";
  // Sizes must match first, since DifferingPixels walks both pixel arrays with one index and stops
  // at the shorter.
  ASSERT_EQ(picture.width, want->width) << golden;
  ASSERT_EQ(picture.height, want->height) << golden;
  const int differing = DifferingPixels(*want, picture, tolerance);
  EXPECT_LE(differing, allowed) << differing << " pixels differ from " << golden << "; the picture is in " << shown;
}

void ExpectWindowLikeGolden(HWND topLevel, const std::string& golden, const std::string& shown) {
  if (UpdatingGoldens()) {
    ASSERT_TRUE(PelkoSaveWindowImage(topLevel, PelkoUtf8ToUtf16(golden).c_str())) << golden;
    return;
  }
  ASSERT_TRUE(PelkoSaveWindowImage(topLevel, PelkoUtf8ToUtf16(shown).c_str())) << shown;
  const std::optional<PngPicture> picture = ReadPng(shown);
  ASSERT_TRUE(picture) << shown;
  ExpectLikeGolden(*picture, golden, shown);
}
