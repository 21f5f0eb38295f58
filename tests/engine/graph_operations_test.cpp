// The player's graph operations on the layer's graph with test filters:
// connecting with a bounded number of attempts, putting a filter in front of
// a renderer, the filter list, the unplayed format, the teardown, and the
// overlay colour key on a mixer pin.
#include <algorithm>
#include <set>

#include "engine_test_support.h"
#include "testh264decoder.h"
#include "testpushsource.h"
#include "testsink.h"

namespace {

// Carries no format block, so a filter can judge it by major type and subtype only.
CMediaType VideoOf(const GUID& subtype) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_None);
  return type;
}

CMediaType H264Type() {
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&MEDIASUBTYPE_H264);
  type.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER info{};
  // In 100 ns units: 666667 is about 66.7 ms a picture, or 15 pictures a second.
  info.AvgTimePerFrame = 666667;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 320;
  info.bmiHeader.biHeight = 180;
  // SetFormat copies the block, so the local header may go out of scope.
  type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
  return type;
}

CMediaType PcmType() {
  CMediaType type(&MEDIATYPE_Audio);
  type.SetSubtype(&MEDIASUBTYPE_PCM);
  type.SetFormatType(&FORMAT_None);
  return type;
}

// A player with an empty graph behind a fake.
class GraphOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook does nothing but must be set: with an empty wrapGraph, CreateGraph makes no fake
    // and Fake() would dereference a null pointer.
    player_.wrapGraph = [](CFakeGraph&) {};
    ASSERT_TRUE(player_.CreateGraph());
  }
  IGraphBuilder* Graph() { return player_.m_graph.Get(); }
  CFakeGraph& Fake() { return *player_.fake; }
  template <class T>
  ComPtr<IBaseFilter> Add(T* filter, const WCHAR* name) {
    // The returned pointer holds one reference and the graph takes its own, so a test may drop the
    // result and the filter stays alive in the graph.
    ComPtr<IBaseFilter> held = Adopt<IBaseFilter>(filter);
    EXPECT_TRUE(SUCCEEDED(Graph()->AddFilter(held.Get(), name)));
    return held;
  }
  bool InGraph(const WCHAR* name) {
    ComPtr<IBaseFilter> found;
    return player_.FindFilter(name, found);
  }
  // Returns an empty pointer both when the filter has no input pin and when that pin is not
  // connected.
  ComPtr<IBaseFilter> PeerOfInput(IBaseFilter* filter) {
    ComPtr<IPin> in;
    ComPtr<IPin> peer;
    ComPtr<IBaseFilter> owner;
    if (!CBaseVideoPlayer::FindPin(filter, PINDIR_INPUT, in)) return owner;
    if (FAILED(in->ConnectedTo(peer.ReleaseAndGetAddressOf()))) return owner;
    PIN_INFO info{};
    peer->QueryPinInfo(&info);
    // QueryPinInfo hands back the filter with a reference already added; Attach takes that one
    // over, where a plain assignment would add another and leak it.
    owner.Attach(info.pFilter);
    return owner;
  }

  TestDMBPlayer player_;
};

}  // namespace

// The fake's connectCalls shows how many pin pairs were tried. It is never reset here, so the
// expected numbers add up over the whole test.
TEST_F(GraphOperations, ConnectFiltersGivesUpAfterItsAttemptsAndReportsAMissingFilterAsNothingDone) {
  ComPtr<IBaseFilter> source = Add(new CTestPushSource(VideoOf(MEDIASUBTYPE_RGB32), 64, 4, 400000), u"source");
  // Only the fourth input takes video.
  ComPtr<IBaseFilter> row =
      Add(new CPinRowFilter({MEDIATYPE_Audio, MEDIATYPE_Audio, MEDIATYPE_Audio, MEDIATYPE_Video}), u"row");

  // A missing filter on either side gives S_FALSE, which still passes SUCCEEDED, so a caller has
  // to compare with S_OK to know that a connection was made.
  EXPECT_EQ(CBaseVideoPlayer::ConnectFilters(Graph(), source.Get(), nullptr, 3), S_FALSE);
  EXPECT_EQ(CBaseVideoPlayer::ConnectFilters(Graph(), nullptr, row.Get(), 3), S_FALSE);
  EXPECT_EQ(Fake().connectCalls, 0);

  // Three attempts are used up on In0 to In2, which take audio only, so In3 is never reached.
  EXPECT_EQ(CBaseVideoPlayer::ConnectFilters(Graph(), source.Get(), row.Get(), 3), E_FAIL);
  EXPECT_EQ(Fake().connectCalls, 3);
  EXPECT_FALSE(CBaseVideoPlayer::IsFilterConnected(row.Get()));

  // The fourth attempt reaches In3. The count goes from 3 to 3 + 4 = 7.
  EXPECT_EQ(CBaseVideoPlayer::ConnectFilters(Graph(), source.Get(), row.Get(), 4), S_OK);
  EXPECT_EQ(Fake().connectCalls, 7);
  EXPECT_TRUE(CBaseVideoPlayer::IsFilterConnected(row.Get()));
  // Connected pins are not tried again.
  EXPECT_EQ(CBaseVideoPlayer::ConnectFilters(Graph(), source.Get(), row.Get(), 3), E_FAIL);
  EXPECT_EQ(Fake().connectCalls, 7);
}

// Three cases are run on InsertFilterBefore: a filter that cannot pass data on, one that can, and
// a renderer without a source. The result is 0 only for the first.
TEST_F(GraphOperations, InsertFilterBeforePutsTheDecoderInFrontOfTheRendererOrRestoresTheConnection) {
  ComPtr<IBaseFilter> source = Add(new CTestPushSource(H264Type(), 64, 4, 666667), u"source");
  ComPtr<IBaseFilter> renderer = Add(new CTestSink(GUID_NULL, MEDIATYPE_Video), u"Video Renderer");
  ASSERT_EQ(CBaseVideoPlayer::ConnectFilters(Graph(), source.Get(), renderer.Get(), 3), S_OK);

  // A filter without an output cannot stand in between: the old connection comes back.
  ComPtr<IBaseFilter> deadEnd = Add(new CPinRowFilter({MEDIATYPE_Video}), u"dead end");
  // The dead end's input takes any video, so the source could connect to it; what is missing is an
  // output towards the renderer. The two checks below make sure that no half-made chain is left
  // behind.
  EXPECT_EQ(player_.InsertFilterBefore(renderer.Get(), deadEnd.Get(), PINDIR_INPUT), 0);
  EXPECT_EQ(PeerOfInput(renderer.Get()).Get(), source.Get());
  EXPECT_FALSE(CBaseVideoPlayer::IsFilterConnected(deadEnd.Get()));

  ComPtr<IBaseFilter> decoder = Add(new CTestH264Decoder(), u"DARVOLT Video Filter");
  // Both links are checked afterwards, decoder to renderer and source to decoder, since the result
  // alone does not show where the decoder ended up.
  EXPECT_EQ(player_.InsertFilterBefore(renderer.Get(), decoder.Get(), PINDIR_INPUT), 1);
  EXPECT_EQ(PeerOfInput(renderer.Get()).Get(), decoder.Get());
  EXPECT_EQ(PeerOfInput(decoder.Get()).Get(), source.Get());

  // A renderer with nothing upstream: nothing to do.
  ComPtr<IBaseFilter> lone = Add(new CTestSink(GUID_NULL, MEDIATYPE_Video), u"lone");
  // Having nothing to do counts as success, even with the dead end that failed above, and the
  // renderer stays unconnected.
  EXPECT_EQ(player_.InsertFilterBefore(lone.Get(), deadEnd.Get(), PINDIR_INPUT), 1);
  EXPECT_FALSE(CBaseVideoPlayer::IsFilterConnected(lone.Get()));
}

// Each row builds the same graph and calls GetFilterList once, with removal on or off. The
// connected source is in neither expected list, while the unconnected DVD Navigator is in both.
TEST_F(GraphOperations, TheFilterListLeavesOutAndRemovesWhatIsNotConnected) {
  struct Row {
    int removeUnconnected;
    std::set<std::string> listed;
    // Also stands for the SAMI parser, which is never listed but leaves the graph only when
    // removal is on.
    bool secondRendererStays;
    int line;
  };
  const Row rows[] = {
      {1, {"Video Renderer", "DVD Navigator"}, false, __LINE__},
      {0, {"Video Renderer", "DVD Navigator", "Video Renderer 0002"}, true, __LINE__},
  };
  for (const Row& r : rows) {
    // A fresh player for each row, because the call with removal on changes the graph.
    TestDMBPlayer player;
    ASSERT_TRUE(player.CreateGraph());
    IGraphBuilder* graph = player.m_graph.Get();
    auto add = [graph](IBaseFilter* filter, const WCHAR* name) {
      ComPtr<IBaseFilter> held = Adopt<IBaseFilter>(filter);
      graph->AddFilter(held.Get(), name);
      return held;
    };
    ComPtr<IBaseFilter> source = add(new CTestPushSource(VideoOf(MEDIASUBTYPE_RGB32), 64, 4, 400000), u"source");
    ComPtr<IBaseFilter> renderer = add(new CTestSink(GUID_NULL, MEDIATYPE_Video), u"Video Renderer");
    // The returned pointer is dropped here, so the graph holds the only reference and removing the
    // filter from it destroys the filter.
    add(new CTestSink(GUID_NULL, MEDIATYPE_Video), u"Video Renderer 0002");
    add(new CTestSink(GUID_NULL), u"SAMI (CC) Parser");
    add(new CTestPushSource(PcmType(), 64, 4, 400000), u"DVD Navigator");
    ASSERT_EQ(CBaseVideoPlayer::ConnectFilters(graph, source.Get(), renderer.Get(), 3), S_OK);

    CArray<filter_item> list;
    EXPECT_EQ(player.GetFilterList(list, r.removeUnconnected), 0);
    // A set, so the test does not depend on the order in which the graph lists its filters.
    std::set<std::string> names;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      names.insert(PelkoUtf16ToUtf8(static_cast<const WCHAR*>(list[i].name)));
      EXPECT_EQ(list[i].hasPages, 0);
    }
    EXPECT_EQ(names, r.listed) << "row at line " << r.line;
    ComPtr<IBaseFilter> found;
    EXPECT_EQ(player.FindFilter(u"Video Renderer 0002", found), r.secondRendererStays) << "row at line " << r.line;
    EXPECT_EQ(player.FindFilter(u"SAMI (CC) Parser", found), r.secondRendererStays) << "row at line " << r.line;
    EXPECT_TRUE(player.FindFilter(u"Video Renderer", found));
  }
}

TEST_F(GraphOperations, TheUnplayedFormatIsTheLastOneOfAnUnconnectedOutput) {
  ComPtr<IBaseFilter> source = Add(new CTestPushSource(VideoOf(MEDIASUBTYPE_RGB32), 64, 4, 400000), u"source");
  ComPtr<IBaseFilter> renderer = Add(new CTestSink(GUID_NULL, MEDIATYPE_Video), u"Video Renderer");
  ASSERT_EQ(CBaseVideoPlayer::ConnectFilters(Graph(), source.Get(), renderer.Get(), 3), S_OK);
  // With the only output connected there is no unplayed format, and GUID_NULL says so.
  EXPECT_EQ(player_.GetUnconnectedSubtype(), GUID_NULL);

  Add(new CTestPushSource(PcmType(), 64, 4, 400000), u"sound");
  // The second source's output has no peer, so its subtype is reported although the video is still
  // connected.
  EXPECT_EQ(player_.GetUnconnectedSubtype(), MEDIASUBTYPE_PCM);
}

TEST_F(GraphOperations, RemoveAllFiltersEmptiesTheGraphAndStopsAtAFilterTheGraphKeeps) {
  Add(new CTestPushSource(VideoOf(MEDIASUBTYPE_RGB32), 64, 4, 400000), u"source");
  Add(new CTestSink(GUID_NULL), u"sink");
  player_.RemoveAllFilters();
  ComPtr<IEnumFilters> filters;
  ASSERT_EQ(Graph()->EnumFilters(filters.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IBaseFilter> any;
  // Next returns S_OK only when it delivers the one filter asked for, so another result means
  // nothing is left.
  EXPECT_NE(filters->Next(1, any.ReleaseAndGetAddressOf(), nullptr), S_OK) << "the graph is empty";

  // A filter the graph refuses to give up would come first again and again.
  ComPtr<IBaseFilter> kept = Add(new CTestSink(GUID_NULL), u"kept");
  ComPtr<IBaseFilter> other = Add(new CTestSink(GUID_NULL), u"other");
  // S_OK from the hook lets the call go on to the real graph, so the other filter can still be
  // removed.
  Fake().onRemoveFilter = [&kept](IBaseFilter* filter) { return filter == kept.Get() ? E_FAIL : S_OK; };
  // The removals of the first half were counted as well.
  Fake().removeCalls = 0;
  player_.RemoveAllFilters();
  // Two filters are in the graph, so a loop that stops at the refusal needs few calls. An upper
  // limit is used because the order in which they come up is not fixed by the test.
  EXPECT_LE(Fake().removeCalls, 3);
}

// The hook refuses to remove the filter, so the graph still holds it when the player is destroyed
// at the end of the inner block. Its reference can then be given back only by the graph itself
// going away.
TEST(GraphTeardown, WhatTheGraphKeptIsReleasedWithThePlayer) {
  ComPtr<IBaseFilter> kept = Adopt<IBaseFilter>(new CTestSink(GUID_NULL));
  {
    TestDMBPlayer player;
    player.wrapGraph = [&kept](CFakeGraph& fake) {
      // The hook refers to the pointer declared outside the block, which outlives the player, so
      // it is still valid during the player's destructor.
      fake.onRemoveFilter = [&kept](IBaseFilter* filter) { return filter == kept.Get() ? E_FAIL : S_OK; };
    };
    ASSERT_TRUE(player.CreateGraph());
    player.m_graph->AddFilter(kept.Get(), u"kept");
  }
  // Only this test's own reference is left.
  kept->AddRef();
  // Release returns the count that remains. The AddRef above makes it 2 if only the test holds the
  // filter, so 1 is expected here, and a leaked reference would give 2 or more.
  EXPECT_EQ(kept->Release(), 1u);
}
