// IUnknown for the layer's small heap objects that offer one interface:
// reference count starting at 1, delete on the last Release.
#pragma once

#include <atomic>

#include "com/unknwn.h"

template <class Interface, const IID& kInterfaceId>
class PelkoSingleInterfaceObject : public Interface {
 public:
  virtual ~PelkoSingleInterfaceObject() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == kInterfaceId) {
      *ppv = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG count = --refs_;
    if (count == 0) delete this;
    return count;
  }

 private:
  std::atomic<ULONG> refs_{1};
};
