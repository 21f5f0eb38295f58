/*
 * Runs a pull-mode reader over a file source and a live source, with no filter graph: the fixture
 * joins the source's output pin straight to a pull sink and reads through the IAsyncReader that
 * the sink then offers. The tests compare returned bytes with a known pattern, so a wrong offset
 * shows up as a wrong value. Queued reads need a committed allocator, and TearDown must undo the
 * connections because no graph does it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "dshow_fixture.h"
#include "testpullsink.h"
#include "testreaders.h"
#include "testsink.h"

class AsyncReaderTest : public ::testing::Test {
 protected:
  // Connects `source` to a pull sink and hands out its reader; takes the
  // caller's reference to the source.
  IAsyncReader* Connect(IBaseFilter* source) {
    // Recorded before connecting, so TearDown stops and releases the source even when the
    // connection fails.
    sources_.push_back(source);
    IPin* out = FirstPin(source, PINDIR_OUTPUT);
    EXPECT_EQ(out->Connect(sink_->InputPin(), nullptr), S_OK);
    out->Release();
    return sink_->Reader();
  }
  void TearDown() override {
    for (IBaseFilter* source : sources_) {
      // Stop comes first because pins refuse to disconnect while their filter is active. Each end
      // is disconnected separately, as a pin drops just its own side of the connection.
      source->Stop();
      IPin* out = FirstPin(source, PINDIR_OUTPUT);
      out->Disconnect();
      sink_->InputPin()->Disconnect();
      out->Release();
      source->Release();
    }
    sink_->Release();
  }

  // Declared first, so COM is initialised before the sink is created and shut down after the other
  // members are gone.
  ComThread com_;
  CTestPullSink* sink_ = Hold(new CTestPullSink());
  std::vector<IBaseFilter*> sources_;
};

TEST_F(AsyncReaderTest, FileSourceServesSyncAndQueuedReads) {
  std::string path = std::string(std::getenv("HOME")) + "/reader.bin";
  std::vector<BYTE> bytes(1000);
  // Byte n holds n modulo 256, so a read's position can be checked from its content: offset 990
  // gives 222.
  std::iota(bytes.begin(), bytes.end(), 0);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  HRESULT hr = S_OK;
  auto* source = Hold(new CTestFileSource(&hr));
  IFileSourceFilter* file = nullptr;
  source->NonDelegatingQueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file));
  ASSERT_EQ(file->Load(PelkoUtf8ToUtf16(path).c_str(), nullptr), S_OK);
  LPOLESTR name = nullptr;
  ASSERT_EQ(file->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(std::u16string(name), PelkoUtf8ToUtf16(path));
  CoTaskMemFree(name);
  file->Release();

  IAsyncReader* reader = Connect(source);
  ASSERT_NE(reader, nullptr);
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(reader->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 1000);

  BYTE buffer[16];
  ASSERT_EQ(reader->SyncRead(990, 10, buffer), S_OK);
  EXPECT_EQ(buffer[0], static_cast<BYTE>(990 & 0xFF));
  // Bytes 995 to 999 exist but ten were asked for, so the short read is a success code other than
  // S_OK.
  EXPECT_EQ(reader->SyncRead(995, 10, buffer), S_FALSE);  // past the end

  // Queued reads go through the reader's allocator and its worker.
  ALLOCATOR_PROPERTIES props{2, 100, 1, 0};
  IMemAllocator* allocator = nullptr;
  ASSERT_EQ(reader->RequestAllocator(nullptr, &props, &allocator), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  ASSERT_EQ(source->Pause(), S_OK);
  IMediaSample* sample = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  // Sample times carry byte positions multiplied by UNITS. This asks for bytes 950 to 1049, which
  // fits the 100-byte buffer; the cut at 1000 leaves 50 bytes, the last one being byte 999.
  REFERENCE_TIME start = 950 * UNITS, stop = 1050 * UNITS;  // runs past the end: cut to 1000
  sample->SetTime(&start, &stop);
  ASSERT_EQ(reader->Request(sample, 42), S_OK);
  IMediaSample* done = nullptr;
  DWORD_PTR user = 0;
  ASSERT_EQ(reader->WaitForNext(10000, &done, &user), S_OK);
  EXPECT_EQ(done, sample);
  EXPECT_EQ(user, 42u);
  EXPECT_EQ(done->GetActualDataLength(), 50);
  BYTE* data = nullptr;
  done->GetPointer(&data);
  EXPECT_EQ(data[49], static_cast<BYTE>(999 & 0xFF));

  // A flush hands back queued requests and fails the waits until it ends.
  ASSERT_EQ(reader->BeginFlush(), S_OK);
  start = 0;
  stop = 10 * UNITS;
  done->SetTime(&start, &stop);
  EXPECT_EQ(reader->Request(done, 7), VFW_E_WRONG_STATE);
  EXPECT_EQ(reader->WaitForNext(0, &done, &user), VFW_E_WRONG_STATE);
  ASSERT_EQ(reader->EndFlush(), S_OK);
  sample->Release();
  allocator->Decommit();
  allocator->Release();
}

TEST_F(AsyncReaderTest, LiveSourceIsEndlessAndSaysWhenDataIsNotThereYet) {
  HRESULT hr = S_OK;
  auto* source = Hold(new CTestLiveSource(20000, &hr));  // 20 bytes per ms
  IAsyncReader* reader = Connect(source);
  ASSERT_NE(reader, nullptr);
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(reader->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 0x7FFFFFFFFFFFFFFFLL);

  BYTE buffer[64];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  // At 20 bytes per ms, offset 1000000 is about 50 seconds away.
  EXPECT_EQ(reader->SyncRead(1000000, 64, buffer), S_FALSE);
  EXPECT_EQ(buffer[0], 0xEE);  // nothing read
  // After 20 ms about 400 bytes exist, enough to cover the read of bytes 100 to 163.
  PelkoSleep(20);
  ASSERT_EQ(reader->SyncRead(100, 64, buffer), S_OK);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(buffer[i], CTestLiveStream::ByteAt(100 + i));
}

// The refusal must also leave the output pin unconnected, which ConnectedTo confirms. Connect() is
// not used here, so the test releases both filters itself.
TEST_F(AsyncReaderTest, OutputPinRefusesADownstreamPinThatDoesNotPull) {
  HRESULT hr = S_OK;
  auto* source = new CTestFileSource(&hr);
  source->AddRef();
  auto* pushSink = new CTestSink(GUID_NULL);
  pushSink->AddRef();
  IPin* out = FirstPin(source, PINDIR_OUTPUT);
  EXPECT_EQ(out->Connect(pushSink->InputPin(), nullptr), VFW_E_NO_TRANSPORT);
  IPin* peer = nullptr;
  EXPECT_EQ(out->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  out->Release();
  pushSink->Release();
  source->Release();
}
