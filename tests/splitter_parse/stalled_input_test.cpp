// An input of the live length that stops giving bytes, read as stored (the
// mode until the player sets live) and as live: opening it ends either way.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "dshow/vfwmsgs.h"
#include "generated_streams.h"
#include "parse/input_patience.h"
#include "parse/mpeg_splitter_parser.h"

namespace {

using Clock = std::chrono::steady_clock;

// PAT, a PMT of video and audio, then null packets only: enough for the
// probe, nothing for stream detection to find.
ByteVector TablesThenNulls(int packets) {
  ByteVector bytes = Concat({Concat(PacketizeSection(0, PatSection({{1, 0x1FC8}}))),
                             Concat(PacketizeSection(0x1FC8, PmtSection(1, 0, {{0x1B, 0x1081, {}}, {0x0F, 0x1083, {}}})))});
  while (bytes.size() < size_t(packets) * 188) {
    const ByteVector null = TsPacket(0x1FFF, false, ByteVector(184, 0xFF));
    bytes.insert(bytes.end(), null.begin(), null.end());
  }
  return bytes;
}

struct Opened {
  HRESULT result;
  long long ms;
};

// Opens a parser over bytes that have all arrived and never grow.
Opened OpenLiveLength(ByteVector bytes, bool liveMode) {
  MemoryAsyncReader reader(std::move(bytes), true);
  reader.Arrive(SIZE_MAX);
  FakeOwner owner;
  HRESULT hr = E_FAIL;
  const Clock::time_point start = Clock::now();
  { CMpegSplitterParser parser(&owner, &reader, &hr, 1, 0, liveMode); }
  return {hr, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()};
}

TEST(StalledInput, AnInputThatStopsEndsTheOpenWithATimeOutStoredAndAtOnceLive) {
  const GeneratedTs& g = Generated("stall", 2);
  struct Case {
    int line;
    ByteVector bytes;
    bool liveMode;
    HRESULT result;
  };
  const Case cases[] = {
      {__LINE__, {}, false, VFW_E_TIMEOUT},
      {__LINE__, ByteVector(g.bytes.begin(), g.bytes.begin() + 5 * 188), false, VFW_E_TIMEOUT},
      {__LINE__, TablesThenNulls(25), false, VFW_E_TIMEOUT},
      // Live: the streams are the broadcast's fixed ones; nothing is awaited.
      {__LINE__, {}, true, S_OK},
      {__LINE__, TablesThenNulls(25), true, S_OK},
  };
  // Side by side, so that the patience is spent once.
  std::vector<std::future<Opened>> opened;
  for (const Case& c : cases) opened.push_back(std::async(std::launch::async, OpenLiveLength, c.bytes, c.liveMode));
  const long long patience = static_cast<long long>(CInputPatience::kPatienceMs);
  for (size_t i = 0; i < opened.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    ASSERT_EQ(opened[i].wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const Opened o = opened[i].get();
    EXPECT_EQ(o.result, cases[i].result);
    if (cases[i].liveMode) {
      EXPECT_LT(o.ms, patience);
    } else {
      // The patience is counted in whole milliseconds of the layer's clock,
      // so a start just before a tick ends it up to 1 ms early here.
      EXPECT_GE(o.ms, patience - 1);
    }
  }
}

}  // namespace
