// Conversions on several threads at once, each with its own adjustment
// record: every thread gets exactly what it gets alone. Built and run a
// second time under ThreadSanitizer.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "ColorSpace.h"
#include "TcolorConverter.h"

namespace {

// The output buffer and its stride are sized from `bpp`, so it must agree with the format in
// `dst`.
struct Job {
  uint32_t dst;
  int bpp;
  PictureAdjustCoeffs adjust;
};

std::vector<uint8_t> ConvertJob(const Job& job, const std::vector<uint8_t>& y, const std::vector<uint8_t>& u,
                         const std::vector<uint8_t>& v) {
  constexpr int kWidth = 320, kHeight = 240;
  // Zero-filled, so bytes the converter leaves alone still compare equal from run to run.
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * size_t(job.bpp));
  // Each call builds its own converter; what the calls share is input they only read.
  TcolorConverter converter(nullptr, kWidth, kHeight, &job.adjust);
  const uint8_t* src[3] = {y.data(), u.data(), v.data()};
  const ptrdiff_t srcStride[3] = {kWidth, kWidth / 2, kWidth / 2};
  uint8_t* dst[3] = {out.data(), nullptr, nullptr};
  const ptrdiff_t dstStride[3] = {kWidth * job.bpp, 0, 0};
  converter.convert(CSP_420P, src, srcStride, kHeight, job.dst, dst, dstStride);
  return out;
}

TEST(ConverterConcurrency, EachThreadKeepsItsOwnAdjustment) {
  std::mt19937 rng(9);
  std::vector<uint8_t> y(320 * 240), u(160 * 120), v(160 * 120);
  for (auto* p : {&y, &u, &v})
    for (auto& b : *p) b = uint8_t(rng());
  const std::vector<Job> jobs = {
      {CSP_YUY2, 2, PictureAdjustCoeffs::neutral()},
      {CSP_YUY2, 2, PictureAdjustCoeffs::make(100, 40, 20, 64)},
      {CSP_RGB32, 4, PictureAdjustCoeffs::make(30, -20, 110, 64)},
      {CSP_RGB24, 3, PictureAdjustCoeffs::make(64, 16, 0, 64)},
  };
  std::vector<std::vector<uint8_t>> alone;
  // The expected bytes are made one job after another, before a thread starts.
  for (const Job& j : jobs) alone.push_back(ConvertJob(j, y, u, v));
  // One counter per job: the threads write to separate elements, so no lock is needed, and the
  // totals are read after the joins.
  std::vector<int> mismatches(jobs.size(), 0);
  std::vector<std::thread> threads;
  // `t` is captured by value because the loop moves on while the thread runs; the rest is captured
  // by reference and outlives the joins.
  for (size_t t = 0; t < jobs.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        if (ConvertJob(jobs[t], y, u, v) != alone[t]) ++mismatches[t];
    });
  for (auto& t : threads) t.join();
  for (size_t t = 0; t < jobs.size(); ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
