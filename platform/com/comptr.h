// ComPtr<T>: holds one reference to a COM object and releases it when it goes.
// Copies add a reference, moves hand it over. Out-parameters that return a
// reference (CoCreateInstance, QueryInterface, IEnumPins::Next) write into
// ReleaseAndGetAddressOf(); a pointer that already carries its reference is
// taken with Attach.
#pragma once

#include <utility>

#include "com/unknwn.h"

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference of its own to p.
  explicit ComPtr(T* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  // Releases the reference held, if any.
  void Reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // Releases the reference held and returns the slot for a new one.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &m_p;
  }
  // Takes over the reference p carries.
  void Attach(T* p) {
    Reset();
    m_p = p;
  }
  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(m_p, nullptr); }
  // A new reference for an out-parameter.
  void CopyTo(T** out) const {
    if (m_p) m_p->AddRef();
    *out = m_p;
  }
  // The object's interface iid, or a failure with out empty.
  template <class U>
  HRESULT As(REFIID iid, ComPtr<U>& out) const {
    if (!m_p) {
      out.Reset();
      return E_POINTER;
    }
    return m_p->QueryInterface(iid, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
  }

  void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

 private:
  T* m_p = nullptr;
};
