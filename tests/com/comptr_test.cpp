// ComPtr holds exactly one reference however it is copied, moved or reset.
#include <gtest/gtest.h>

#include "com/comptr.h"
#include "com/unknwn.h"

namespace {

// Counts its references and never deletes itself, so the test can read them.
struct Counted : IUnknown {
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
    if (!IsEqualGUID(iid, IID_IUnknown)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  ULONG refs = 1;  // the creator's
};

}  // namespace

TEST(ComPtr, HoldsOneReferenceThroughCopiesMovesAndResets) {
  Counted object;
  {
    ComPtr<IUnknown> a;
    a.Attach(&object);  // takes the creator's reference
    EXPECT_EQ(object.refs, 1u);
    ComPtr<IUnknown> b = a;
    EXPECT_EQ(object.refs, 2u);
    ComPtr<IUnknown> c = std::move(b);
    EXPECT_EQ(object.refs, 2u);
    EXPECT_FALSE(b);
    const ComPtr<IUnknown>& same = c;
    c = same;  // a self-assignment keeps the reference
    EXPECT_EQ(object.refs, 2u);
    a = nullptr;
    EXPECT_EQ(object.refs, 1u);

    IUnknown* out = nullptr;
    c.CopyTo(&out);
    EXPECT_EQ(out, &object);
    EXPECT_EQ(object.refs, 2u);
    out->Release();

    ComPtr<IUnknown> d(&object);  // a reference of its own
    EXPECT_EQ(object.refs, 2u);
    c = d;
    EXPECT_EQ(object.refs, 2u);
    IUnknown* kept = d.Detach();
    EXPECT_EQ(kept, &object);
    EXPECT_EQ(object.refs, 2u);
    kept->Release();
  }
  EXPECT_EQ(object.refs, 0u);
}

TEST(ComPtr, QueriesIntoAnotherAndOutParametersReleaseWhatWasHeld) {
  Counted first, second;
  ComPtr<IUnknown> held(&first);
  EXPECT_EQ(first.refs, 2u);

  ComPtr<IUnknown> unknown;
  EXPECT_EQ(held.As(IID_IUnknown, unknown), S_OK);
  EXPECT_EQ(unknown.Get(), &first);
  EXPECT_EQ(first.refs, 3u);
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(held.As(IID_IClassFactory, factory), E_NOINTERFACE);
  EXPECT_FALSE(factory);
  EXPECT_EQ(ComPtr<IUnknown>().As(IID_IUnknown, unknown), E_POINTER);
  EXPECT_FALSE(unknown);
  EXPECT_EQ(first.refs, 2u);

  // An out-parameter releases the old reference before a new one arrives.
  EXPECT_EQ(second.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(held.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(first.refs, 1u);
  EXPECT_EQ(second.refs, 2u);
  held.Reset();
  EXPECT_EQ(second.refs, 1u);
}
