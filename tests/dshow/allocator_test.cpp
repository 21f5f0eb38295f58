/*
 * Checks the DirectShow memory allocator that COM creates: its fixed pool of samples, its commit
 * and decommit states, and what a sample carries from one use to the next. Each test works on an
 * allocator of its own, which has to be committed before it gives out samples. Where a test
 * expects the pool to be empty on its own thread, it asks with AM_GBF_NOWAIT, so that a wrong
 * count shows as a result and not as a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dshow_fixture.h"
#include "streams.h"

namespace {

// Returns the allocator with its properties set but not committed, with byte alignment and no
// prefix. The caller owns the one reference and must release it.
IMemAllocator* NewAllocator(long buffers, long size) {
  IMemAllocator* allocator = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                             reinterpret_cast<void**>(&allocator)),
            S_OK);
  ALLOCATOR_PROPERTIES request{buffers, size, 1, 0}, actual{};
  EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
  return allocator;
}

}  // namespace

// GoogleTest builds a new fixture for each test, so com_ lives from before the body until after
// its last Release.
class AllocatorTest : public ::testing::Test {
  ComThread com_;
};

TEST_F(AllocatorTest, HandsOutAFixedSetOfSamples) {
  IMemAllocator* allocator = NewAllocator(2, 100);
  IMediaSample* sample = nullptr;
  EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  ASSERT_EQ(allocator->Commit(), S_OK);
  ALLOCATOR_PROPERTIES again{3, 100, 1, 0}, actual{};
  EXPECT_EQ(allocator->SetProperties(&again, &actual), VFW_E_ALREADY_COMMITTED);

  IMediaSample* first = nullptr;
  IMediaSample* second = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&first, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(allocator->GetBuffer(&second, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(first->GetSize(), 100);
  // Both samples are out. With flags 0 this call would wait for ever, as the thread that waits is
  // the one that would release them.
  EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
  first->Release();
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
  EXPECT_EQ(sample, first);  // the released sample came back to the free list
  sample->Release();
  second->Release();
  allocator->Decommit();
  allocator->Release();
}

TEST_F(AllocatorTest, DecommitWakesAWaitingCaller) {
  IMemAllocator* allocator = NewAllocator(1, 16);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* held = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&held, nullptr, nullptr, 0), S_OK);
  // Starts as S_OK, so the check below passes only once the thread has stored the failure.
  std::atomic<HRESULT> waited{S_OK};
  std::thread waiter([&] {
    IMediaSample* sample = nullptr;
    waited = allocator->GetBuffer(&sample, nullptr, nullptr, 0);
  });
  // Gives the thread time to block on the pool's one sample. If it comes late it gets the same
  // code, so timing cannot fail the test.
  PelkoSleep(20);
  allocator->Decommit();
  waiter.join();
  EXPECT_EQ(waited.load(), VFW_E_NOT_COMMITTED);
  // Released only after the join, since a sample freed earlier could go to the waiter and end its
  // wait with S_OK.
  held->Release();
  allocator->Release();
}

TEST_F(AllocatorTest, ResizesWhileAnOldSampleIsStillHeld) {
  IMemAllocator* allocator = NewAllocator(2, 64);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* old = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&old, nullptr, nullptr, 0), S_OK);

  // Properties can change only while decommitted, and here both calls must succeed with `old`
  // still out.
  ASSERT_EQ(allocator->Decommit(), S_OK);
  ALLOCATOR_PROPERTIES request{2, 4096, 1, 0}, actual{};
  ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
  EXPECT_EQ(actual.cbBuffer, 4096);
  ASSERT_EQ(allocator->Commit(), S_OK);

  // The full new set is there although an old sample is still out.
  IMediaSample* a = nullptr;
  IMediaSample* b = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&a, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
  ASSERT_EQ(allocator->GetBuffer(&b, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
  EXPECT_EQ(a->GetSize(), 4096);
  EXPECT_EQ(b->GetSize(), 4096);
  EXPECT_EQ(old->GetSize(), 64);
  old->Release();  // dropped, not mixed into the new set
  IMediaSample* none = nullptr;
  // If `old` had joined the free list, this call would get its 64-byte buffer instead of timing
  // out.
  EXPECT_EQ(allocator->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
  a->Release();
  b->Release();
  allocator->Decommit();
  allocator->Release();
}

TEST_F(AllocatorTest, SamplesKeepTimesFlagsAndTypes) {
  IMemAllocator* allocator = NewAllocator(1, 32);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* sample = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);

  REFERENCE_TIME start = 5, stop = 0;
  EXPECT_EQ(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
  start = 100;
  ASSERT_EQ(sample->SetTime(&start, nullptr), S_OK);
  EXPECT_EQ(sample->GetTime(&start, &stop), VFW_S_NO_STOP_TIME);
  // With no stop time set, the sample reports start plus one: 100 gives 101.
  EXPECT_EQ(stop, 101);
  // The limit is the buffer size of 32, which itself still fits.
  EXPECT_EQ(sample->SetActualDataLength(33), VFW_E_BUFFER_OVERFLOW);
  EXPECT_EQ(sample->SetActualDataLength(32), S_OK);

  CMediaType type = VideoType(MEDIASUBTYPE_YV12);
  ASSERT_EQ(sample->SetMediaType(&type), S_OK);
  AM_MEDIA_TYPE* got = nullptr;
  ASSERT_EQ(sample->GetMediaType(&got), S_OK);
  EXPECT_EQ(got->subtype, MEDIASUBTYPE_YV12);
  // GetMediaType hands out a copy that the caller must free.
  DeleteMediaType(got);
  sample->SetDiscontinuity(TRUE);
  sample->Release();

  // A sample comes back from the allocator without the last user's flags and type.
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  // The pool has one sample, so this is the one used above, and its length falls from 32 to 0.
  // S_FALSE for the type means none was handed out, so there is nothing to free.
  EXPECT_EQ(sample->IsDiscontinuity(), S_FALSE);
  EXPECT_EQ(sample->GetMediaType(&got), S_FALSE);
  EXPECT_EQ(sample->GetActualDataLength(), 0);
  sample->Release();
  allocator->Decommit();
  allocator->Release();
}
