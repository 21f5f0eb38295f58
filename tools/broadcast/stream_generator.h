// Writes one station's transport stream and its truth file.
#pragma once

#include "bytes.h"
#include "station.h"
#include "stream_options.h"
#include "truth_file.h"

namespace broadcast {

struct GeneratedStream {
  Bytes bytes;
  TruthFile truth;
};

GeneratedStream GenerateStream(const StationInfo& station, int stationIndex, const StreamOptions& options);

}  // namespace broadcast
