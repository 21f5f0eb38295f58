// What a test that starts the player in a fresh test home sets first: the
// machine as the installer leaves it (its DirectX release, so no DirectX
// notice waits for a person), and the answer No to the first start's scan
// question (a Yes would open the scan dialog and wait there).
#pragma once

namespace app_test {

void WriteInstalledDirectXVersion();
// Message boxes answer with their default button, but the scan question
// (the main window's kScanQuestionText) No.
void DeclineTheScanQuestion(const char16_t* question);

}  // namespace app_test
