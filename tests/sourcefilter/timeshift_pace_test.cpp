// How many ring segments time-shifted reads may have entered, by the graph's
// states over time: a few while paused, one more for each second it runs,
// none held before a graph plays at all.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TimeShiftPace.h"

namespace {

struct Step {
  FILTER_STATE state;
  ULONGLONG atMs;
};

TEST(TimeShiftPace, EntryLimitFollowsTheRunningTime) {
  constexpr int64_t kLead = TimeShiftPace::kLeadSegments;
  struct Row {
    int line;
    std::vector<Step> steps;
    ULONGLONG startMs;  // time-shift starts after the steps up to then
    ULONGLONG askedMs;
    int64_t limit;
  };
#define ROW __LINE__
  const Row rows[] = {
      {ROW, {}, 0, 100000, INT64_MAX},
      {ROW, {{State_Paused, 0}}, 0, 100000, kLead},
      {ROW, {{State_Paused, 0}, {State_Running, 1000}}, 0, 3500, kLead + 2},
      {ROW, {{State_Running, 0}, {State_Paused, 2500}}, 0, 100000, kLead + 2},
      {ROW, {{State_Running, 0}, {State_Paused, 2500}, {State_Running, 10000}}, 0, 10600, kLead + 3},
      {ROW, {{State_Running, 0}, {State_Paused, 2500}, {State_Paused, 4000}}, 0, 100000, kLead + 2},
      // Running time before the start counts for nothing.
      {ROW, {{State_Running, 0}}, 5000, 7000, kLead + 2},
      {ROW, {{State_Running, 0}, {State_Paused, 9000}}, 5000, 100000, kLead + 4},
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    TimeShiftPace pace;
    bool started = false;
    for (const Step& step : row.steps) {
      if (!started && step.atMs > row.startMs) {
        pace.Start(row.startMs);
        started = true;
      }
      pace.SetState(step.state, step.atMs);
    }
    if (!started) pace.Start(row.startMs);
    EXPECT_EQ(pace.EntryLimit(row.askedMs), row.limit);
  }
}

// Only a running graph that pauses is a pause that rearms the full warning.
TEST(TimeShiftPace, TellsWhenARunningGraphPauses) {
  struct Row {
    int line;
    FILTER_STATE from, to;
    bool pauses;
  };
#define ROW __LINE__
  const Row rows[] = {
      {ROW, State_Running, State_Paused, true},   {ROW, State_Paused, State_Paused, false},
      {ROW, State_Stopped, State_Paused, false},  {ROW, State_Paused, State_Running, false},
      {ROW, State_Running, State_Running, false},
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    TimeShiftPace pace;
    pace.SetState(row.from, 0);
    EXPECT_EQ(pace.SetState(row.to, 1000), row.pauses);
  }
}

}  // namespace
