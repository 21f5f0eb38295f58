// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: a hash table of key/value records held
// by value, with chained buckets (17 unless InitHashTable says otherwise).
// Keys hash with HashKey<ARG_KEY> and match with CompareElements; records come
// from blocks of nBlockSize (see nodepool.h).
#pragma once

#include <new>
#include <utility>

#include "mfc/collectionhelpers.h"
#include "mfc/exception.h"
#include "mfc/nodepool.h"
#include "mfc/object.h"
#include "mfc/position.h"

// Nothing is allocated until the first insertion or an InitHashTable that asks for it. Records
// keep their address until removed, even across a rehash, so a reference from operator[] or a
// POSITION stays usable while its record lives.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;  // the full hash, so a rehash needs no key hashing
    KEY key;
    VALUE value;
  };

 public:
  explicit CMap(INT_PTR nBlockSize = 10) : m_pool(nBlockSize) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  // On a miss rValue keeps its old content, so callers must check the result before using it.
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    const CAssoc* assoc = Find(key, HashKey<ARG_KEY>(key));
    if (assoc == nullptr) return FALSE;
    rValue = assoc->value;
    return TRUE;
  }

  // The value of key, added default-constructed when the key is new.
  VALUE& operator[](ARG_KEY key) {
    UINT nHash = HashKey<ARG_KEY>(key);
    if (CAssoc* assoc = Find(key, nHash)) return assoc->value;
    // The first insertion, or the first after RemoveAll, finds no table; it is built here with the
    // bucket count last set.
    if (m_pHashTable == nullptr) AllocateTable(m_nHashTableSize);
    void* storage = m_pool.Allocate();
    CAssoc* assoc;
    try {
      // The record is built before it is linked, so a KEY or VALUE constructor that throws leaves
      // the chains and the count as they were, and the slot goes back to the pool.
      assoc = ::new (storage) CAssoc{nullptr, nHash, KEY(key), VALUE()};
    } catch (...) {
      m_pool.Free(storage);
      throw;
    }
    CAssoc*& bucket = m_pHashTable[nHash % m_nHashTableSize];
    assoc->pNext = bucket;
    bucket = assoc;
    ++m_nCount;
    return assoc->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key) {
    if (m_pHashTable == nullptr) return FALSE;
    UINT nHash = HashKey<ARG_KEY>(key);
    // link addresses the pointer that leads to the record, either the bucket head or the previous
    // pNext, so the first record of a chain is unlinked like the others.
    for (CAssoc** link = &m_pHashTable[nHash % m_nHashTableSize]; *link != nullptr; link = &(*link)->pNext) {
      CAssoc* assoc = *link;
      if (assoc->nHashValue == nHash && CompareElements<KEY>(&assoc->key, &key)) {
        *link = assoc->pNext;
        FreeAssoc(assoc);
        // Removing the last record also gives back the table and the pool's blocks; the bucket
        // count stays for the next insertion.
        if (m_nCount == 0) RemoveAll();
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    if (m_pHashTable != nullptr) {
      for (UINT i = 0; i < m_nHashTableSize; ++i) {
        for (CAssoc* assoc = m_pHashTable[i]; assoc != nullptr;) {
          // FreeAssoc lets the pool overwrite the record's storage, so the next pointer is read
          // first.
          CAssoc* next = assoc->pNext;
          FreeAssoc(assoc);
          assoc = next;
        }
      }
      delete[] m_pHashTable;
      m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pool.ReleaseBlocks();
  }

  // Iteration order: bucket by bucket, newest record of a bucket first.
  POSITION GetStartPosition() const { return ToPosition(FirstFrom(0)); }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    ENSURE(rNextPosition != nullptr);
    const CAssoc* assoc = reinterpret_cast<const CAssoc*>(rNextPosition);
    rKey = assoc->key;
    rValue = assoc->value;
    const CAssoc* next = assoc->pNext;
    // At the end of a chain the search resumes in the following bucket: hash 40 with 17 buckets
    // lies in bucket 6, so the scan starts at 7.
    if (next == nullptr) next = FirstFrom(assoc->nHashValue % m_nHashTableSize + 1);
    // The position now names the next record, so the caller may remove the record just returned,
    // but not the one the position names.
    rNextPosition = ToPosition(next);
  }

  // Sets the number of buckets; records already held move to their new buckets.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
    ENSURE(hashSize > 0);
    if (m_pHashTable == nullptr) {
      m_nHashTableSize = hashSize;
      if (bAllocNow) AllocateTable(hashSize);
      return;
    }
    CAssoc** old = m_pHashTable;
    UINT oldSize = m_nHashTableSize;
    m_pHashTable = nullptr;
    AllocateTable(hashSize);
    m_nHashTableSize = hashSize;
    for (UINT i = 0; i < oldSize; ++i) {
      for (CAssoc* assoc = old[i]; assoc != nullptr;) {
        CAssoc* next = assoc->pNext;
        // The stored hash picks the new bucket: hash 40 moves from bucket 6 of 17 to bucket 9 of
        // 31. Pushing at the front can change the order within a bucket, and so the iteration
        // order.
        CAssoc*& bucket = m_pHashTable[assoc->nHashValue % hashSize];
        assoc->pNext = bucket;
        bucket = assoc;
        assoc = next;
      }
    }
    delete[] old;
  }

 private:
  static POSITION ToPosition(const CAssoc* assoc) { return reinterpret_cast<POSITION>(const_cast<CAssoc*>(assoc)); }
  CAssoc* Find(ARG_KEY key, UINT nHash) const {
    if (m_pHashTable == nullptr) return nullptr;
    for (CAssoc* assoc = m_pHashTable[nHash % m_nHashTableSize]; assoc != nullptr; assoc = assoc->pNext) {
      if (assoc->nHashValue == nHash && CompareElements<KEY>(&assoc->key, &key)) return assoc;
    }
    return nullptr;
  }
  const CAssoc* FirstFrom(UINT bucket) const {
    if (m_pHashTable == nullptr) return nullptr;
    for (; bucket < m_nHashTableSize; ++bucket) {
      if (m_pHashTable[bucket] != nullptr) return m_pHashTable[bucket];
    }
    return nullptr;
  }
  void AllocateTable(UINT size) {
    // The trailing () sets the buckets to null, which is how an empty chain is recognised.
    m_pHashTable = new CAssoc*[size]();
    m_nHashTableSize = size;
  }
  void FreeAssoc(CAssoc* assoc) {
    assoc->~CAssoc();
    m_pool.Free(assoc);
    --m_nCount;
  }

  CAssoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
  PelkoNodePool<CAssoc> m_pool;
};
