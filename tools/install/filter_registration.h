// Registration of the filter servers with the layer's regsvr32, as the
// Windows installer did with regsvr32.exe.
#pragma once

#include <string>

enum class RegistrationResult { Registered, Skipped, Failed };

// Runs "<program folder>/regsvr32 /s <module>" for a module of the program
// folder and waits for it. Skipped when regsvr32 or the module is not there;
// Failed when it could not be started or did not succeed (details on stderr).
RegistrationResult RegisterFilterServer(const std::string& programFolder, const std::string& moduleFile);
