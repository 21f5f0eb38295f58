// CArray<TYPE, ARG_TYPE>: a growable array holding its elements by value.
// Elements are constructed when the array grows and destroyed when it
// shrinks; growing moves them into the new block (never a byte copy).
// Bad indexes throw CInvalidArgException, as MFC's checked accessors do.
#pragma once

#include <new>
#include <utility>

#include "mfc/collectionhelpers.h"
#include "mfc/exception.h"
#include "mfc/object.h"

// Keeps one raw block in which only the first m_nSize slots hold constructed elements; the slots
// from there up to m_nMaxSize are bare memory. Growth goes through SetSize, which asks
// GrownCapacity for a capacity, has Reallocate move the elements over, and then constructs the new
// tail. Pointers and references into the block, GetData included, may therefore dangle after a
// call that changes the size or frees spare room.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  ~CArray() override { Release(); }

  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  INT_PTR GetUpperBound() const { return m_nSize - 1; }

  // nGrowBy -1 keeps the current step; 0 means a step that grows with the size.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
    ENSURE(nNewSize >= 0);
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    // Size zero also gives the block back, so RemoveAll leaves no spare capacity; m_nGrowBy
    // survives.
    if (nNewSize == 0) {
      Release();
      return;
    }
    if (nNewSize > m_nMaxSize) Reallocate(GrownCapacity(nNewSize));
    // At most one of these two loops does work: the first value-initialises added slots (numbers
    // become 0), the second destroys the cut tail. Shrinking to a size above zero keeps the
    // capacity.
    for (INT_PTR i = m_nSize; i < nNewSize; ++i) ::new (static_cast<void*>(m_pData + i)) TYPE();
    for (INT_PTR i = nNewSize; i < m_nSize; ++i) m_pData[i].~TYPE();
    m_nSize = nNewSize;
  }
  void FreeExtra() {
    if (m_nSize == 0) {
      Release();
    } else if (m_nSize != m_nMaxSize) {
      Reallocate(m_nSize);
    }
  }
  void RemoveAll() { SetSize(0); }

  const TYPE& GetAt(INT_PTR nIndex) const {
    ENSURE(nIndex >= 0 && nIndex < m_nSize);
    return m_pData[nIndex];
  }
  TYPE& GetAt(INT_PTR nIndex) {
    ENSURE(nIndex >= 0 && nIndex < m_nSize);
    return m_pData[nIndex];
  }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { GetAt(nIndex) = newElement; }
  TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
  const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }
  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }

  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    ENSURE(nIndex >= 0);
    if (nIndex < m_nSize) {
      m_pData[nIndex] = newElement;
      return;
    }
    TYPE value(newElement);  // newElement may live in this array's block
    SetSize(nIndex + 1);
    m_pData[nIndex] = std::move(value);
  }
  INT_PTR Add(ARG_TYPE newElement) {
    INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  INT_PTR Append(const CArray& src) {
    // Both counts are read before SetSize, because appending an array to itself changes
    // src.m_nSize too.
    INT_PTR nOldSize = m_nSize;
    INT_PTR nCount = src.m_nSize;
    SetSize(m_nSize + nCount);  // when src is this array, its first nCount elements are unchanged
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nOldSize + i] = src.m_pData[i];
    return nOldSize;
  }
  void Copy(const CArray& src) {
    if (this == &src) return;
    SetSize(src.m_nSize);
    for (INT_PTR i = 0; i < m_nSize; ++i) m_pData[i] = src.m_pData[i];
  }

  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
    ENSURE(nIndex >= 0 && nCount > 0);
    // Copied first, since newElement may refer to an element that the resize or the shift moves.
    TYPE value(newElement);
    INT_PTR nOldSize = m_nSize;
    if (nIndex >= nOldSize) {
      // Inserting past the end fills the gap with default elements: one element at index 5 in an
      // array of 3 gives size 6, with 3 and 4 left default.
      SetSize(nIndex + nCount);
    } else {
      SetSize(nOldSize + nCount);
      // Runs from the back so that no element is overwritten before it has been moved.
      for (INT_PTR i = nOldSize - 1; i >= nIndex; --i) m_pData[i + nCount] = std::move(m_pData[i]);
    }
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = value;
  }
  void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
    ENSURE(pNewArray != nullptr && nStartIndex >= 0);
    if (pNewArray->m_nSize == 0) return;
    // The copy lets pNewArray be this very array. The call below opens the whole gap filled with
    // element 0, and the loop then overwrites the rest.
    CArray copy;
    copy.Copy(*pNewArray);
    InsertAt(nStartIndex, copy.m_pData[0], copy.m_nSize);
    for (INT_PTR i = 1; i < copy.m_nSize; ++i) m_pData[nStartIndex + i] = copy.m_pData[i];
  }
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
    ENSURE(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= m_nSize);
    if (nCount == 0) return;
    // Closes the gap from front to back. The last nCount slots are still constructed afterwards,
    // so the next loop has to destroy them.
    for (INT_PTR i = nIndex + nCount; i < m_nSize; ++i) m_pData[i - nCount] = std::move(m_pData[i]);
    for (INT_PTR i = m_nSize - nCount; i < m_nSize; ++i) m_pData[i].~TYPE();
    m_nSize -= nCount;
  }

 private:
  INT_PTR GrownCapacity(INT_PTR nNewSize) const {
    INT_PTR nGrowBy = m_nGrowBy;
    if (nGrowBy == 0) {
      nGrowBy = m_nSize / 8;
      nGrowBy = nGrowBy < 4 ? 4 : (nGrowBy > 1024 ? 1024 : nGrowBy);
    }
    // With size and capacity 100 and the automatic step, 100 / 8 gives 12 and the capacity becomes
    // 112; a request for 200 is granted exactly.
    INT_PTR nStepped = m_nMaxSize + nGrowBy;
    return nNewSize > nStepped ? nNewSize : nStepped;
  }
  void Reallocate(INT_PTR nCapacity) {
    // The aligned new must stay paired with the aligned deletes here and in Release. nCapacity may
    // not be below m_nSize, as every element is moved across.
    TYPE* pNew = static_cast<TYPE*>(::operator new(sizeof(TYPE) * static_cast<size_t>(nCapacity), std::align_val_t(alignof(TYPE))));
    for (INT_PTR i = 0; i < m_nSize; ++i) {
      ::new (static_cast<void*>(pNew + i)) TYPE(std::move(m_pData[i]));
      m_pData[i].~TYPE();
    }
    if (m_pData != nullptr) ::operator delete(m_pData, std::align_val_t(alignof(TYPE)));
    m_pData = pNew;
    m_nMaxSize = nCapacity;
  }
  void Release() {
    for (INT_PTR i = 0; i < m_nSize; ++i) m_pData[i].~TYPE();
    if (m_pData != nullptr) ::operator delete(m_pData, std::align_val_t(alignof(TYPE)));
    m_pData = nullptr;
    m_nSize = 0;
    m_nMaxSize = 0;
  }

  TYPE* m_pData = nullptr;
  INT_PTR m_nSize = 0;
  INT_PTR m_nMaxSize = 0;
  // Zero selects the automatic step in GrownCapacity: an eighth of the size, held between 4 and
  // 1024.
  INT_PTR m_nGrowBy = 0;
};
