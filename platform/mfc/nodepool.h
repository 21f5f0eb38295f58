// Storage for the nodes of CList and CMap: nodes are carved from blocks of
// nBlockSize at a time and recycled through a free list, as MFC's block size
// promises; all blocks go back to the heap when the collection empties.
#pragma once

#include <cstddef>
#include <new>

#include "base/wintypes.h"

template <class Node>
class PelkoNodePool {
 public:
  explicit PelkoNodePool(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  ~PelkoNodePool() { ReleaseBlocks(); }
  PelkoNodePool(const PelkoNodePool&) = delete;
  PelkoNodePool& operator=(const PelkoNodePool&) = delete;

  // Uninitialised storage for one node.
  void* Allocate() {
    if (m_pFree == nullptr) AddBlock();
    FreeSlot* slot = m_pFree;
    m_pFree = slot->pNext;
    return slot;
  }
  // Takes back the storage of a node already destroyed.
  void Free(void* p) {
    FreeSlot* slot = static_cast<FreeSlot*>(p);
    slot->pNext = m_pFree;
    m_pFree = slot;
  }
  // Returns every block; only when no node is alive.
  void ReleaseBlocks() {
    while (m_pBlocks != nullptr) {
      Block* next = m_pBlocks->pNext;
      ::operator delete(m_pBlocks, std::align_val_t(kAlign));
      m_pBlocks = next;
    }
    m_pFree = nullptr;
  }

 private:
  struct FreeSlot { FreeSlot* pNext; };
  struct Block { Block* pNext; };
  static constexpr size_t kAlign = alignof(Node) > alignof(Block) ? alignof(Node) : alignof(Block);
  static constexpr size_t kSlotSize = sizeof(Node) > sizeof(FreeSlot) ? sizeof(Node) : sizeof(FreeSlot);
  static constexpr size_t kStride = (kSlotSize + kAlign - 1) / kAlign * kAlign;
  static constexpr size_t kHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;

  void AddBlock() {
    void* raw = ::operator new(kHeader + kStride * static_cast<size_t>(m_nBlockSize), std::align_val_t(kAlign));
    Block* block = static_cast<Block*>(raw);
    block->pNext = m_pBlocks;
    m_pBlocks = block;
    char* first = static_cast<char*>(raw) + kHeader;
    // Thread the new slots onto the free list so the first one is used first.
    for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) Free(first + kStride * static_cast<size_t>(i));
  }

  INT_PTR m_nBlockSize;
  Block* m_pBlocks = nullptr;
  FreeSlot* m_pFree = nullptr;
};
