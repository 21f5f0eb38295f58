// The registry values the Windows installer left behind.
#pragma once

#include <string>

// HKCU\Software\Pelko "Install_Dir": the program folder in Windows form.
// Returns the registry error, ERROR_SUCCESS when written or already so.
long WriteInstallFolder(const std::string& programFolder);
// HKLM\Software\Microsoft\DirectX "Version": the DirectX release the
// player's start-up check asks for (9.0c, so that it needs no notice).
long WriteDirectXVersion();
