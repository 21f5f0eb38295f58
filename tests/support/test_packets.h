// Transport packets built by hand for the tests of the splitter.
#pragma once

#include <cstdint>
#include <vector>

// One 188-byte packet of `pid` carrying `payload` (at most 184 bytes; a shorter
// payload follows stuffing in an adaptation field, so that it ends the packet).
std::vector<uint8_t> TsPacket(int pid, bool unitStart, const std::vector<uint8_t>& payload, int continuity = 0,
                              bool error = false);

// `count` null packets (PID 0x1FFF), one after another.
std::vector<uint8_t> NullPackets(int count);
