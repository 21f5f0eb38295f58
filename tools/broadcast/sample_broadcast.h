// The sample broadcast folder: one stream and truth file per sample station, and channels.ini.
#pragma once

#include <string>

#include "bytes.h"
#include "stream_options.h"

namespace broadcast {

// Writes "uhf<n>.ts" and "uhf<n>.truth" for each sample station and "channels.ini" into `folder`
// (created when missing). Throws std::runtime_error when a file cannot be written.
void WriteSampleBroadcast(const std::string& folder, const StreamOptions& options);

void WriteFile(const std::string& path, const Bytes& bytes);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace broadcast
