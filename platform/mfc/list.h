// CList<TYPE, ARG_TYPE>: a doubly linked list holding its elements by value,
// walked with POSITION. Nodes come from blocks of nBlockSize (see nodepool.h).
// Reading or removing at the head or tail of an empty list throws
// CInvalidArgException, as MFC's checked accessors do.
#pragma once

#include <new>
#include <utility>

#include "mfc/collectionhelpers.h"
#include "mfc/exception.h"
#include "mfc/nodepool.h"
#include "mfc/object.h"
#include "mfc/position.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  // Links and value share one pool slot. The node's address doubles as its POSITION, so a position
  // stays good until its own element is removed.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(INT_PTR nBlockSize = 10) : m_pool(nBlockSize) {}
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
  TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

  TYPE RemoveHead() {
    CNode* node = NonEmpty(m_pNodeHead);
    // The value is moved out first because RemoveAt destroys the node and may release its block.
    TYPE value(std::move(node->data));
    RemoveAt(ToPosition(node));
    return value;
  }
  TYPE RemoveTail() {
    CNode* node = NonEmpty(m_pNodeTail);
    TYPE value(std::move(node->data));
    RemoveAt(ToPosition(node));
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return ToPosition(Link(NewNode(newElement), nullptr, m_pNodeHead)); }
  POSITION AddTail(ARG_TYPE newElement) { return ToPosition(Link(NewNode(newElement), m_pNodeTail, nullptr)); }
  void AddHead(const CList* pNewList) {
    ENSURE(pNewList != nullptr);
    // Walk backwards from the tail so the other list keeps its order in front.
    CNode* last = pNewList->m_pNodeTail;
    INT_PTR count = pNewList->m_nCount;  // this list may be the other list
    // Counting bounds the walk when a list is added to itself: {1, 2} puts 2 and then 1 in front,
    // giving {1, 2, 1, 2}. Walking until null would keep meeting the nodes just added.
    for (CNode* node = last; count-- > 0; node = node->pPrev) AddHead(node->data);
  }
  void AddTail(const CList* pNewList) {
    ENSURE(pNewList != nullptr);
    CNode* first = pNewList->m_pNodeHead;
    // Taken before the first append, since a list appended to itself grows during the walk and its
    // end would never be reached.
    INT_PTR count = pNewList->m_nCount;
    for (CNode* node = first; count-- > 0; node = node->pNext) AddTail(node->data);
  }

  void RemoveAll() {
    for (CNode* node = m_pNodeHead; node != nullptr;) {
      // Read the link now; after the destructor and Free the node must not be touched.
      CNode* next = node->pNext;
      node->~CNode();
      m_pool.Free(node);
      node = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
    // Blocks are released last, once no element lives in them.
    m_pool.ReleaseBlocks();
  }

  POSITION GetHeadPosition() const { return ToPosition(m_pNodeHead); }
  POSITION GetTailPosition() const { return ToPosition(m_pNodeTail); }
  // Returns the current element and moves the position on. After the last element the position
  // becomes null, so loops test it before each call; a null position fails the check in ToNode.
  TYPE& GetNext(POSITION& rPosition) {
    CNode* node = ToNode(rPosition);
    rPosition = ToPosition(node->pNext);
    return node->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* node = ToNode(rPosition);
    rPosition = ToPosition(node->pNext);
    return node->data;
  }
  // The mirror of GetNext: the position becomes null after the head has been returned.
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* node = ToNode(rPosition);
    rPosition = ToPosition(node->pPrev);
    return node->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* node = ToNode(rPosition);
    rPosition = ToPosition(node->pPrev);
    return node->data;
  }

  TYPE& GetAt(POSITION position) { return ToNode(position)->data; }
  const TYPE& GetAt(POSITION position) const { return ToNode(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { ToNode(pos)->data = newElement; }
  // The position must come from this list, because the end pointers and count changed here are
  // this object's. Positions of other elements remain valid.
  void RemoveAt(POSITION position) {
    CNode* node = ToNode(position);
    (node->pPrev != nullptr ? node->pPrev->pNext : m_pNodeHead) = node->pNext;
    (node->pNext != nullptr ? node->pNext->pPrev : m_pNodeTail) = node->pPrev;
    // The neighbours are already joined around the node, which needed its links, so it can now be
    // destroyed.
    node->~CNode();
    m_pool.Free(node);
    if (--m_nCount == 0) m_pool.ReleaseBlocks();
  }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    if (position == nullptr) return AddHead(newElement);
    CNode* at = ToNode(position);
    // For the head, at->pPrev is null and Link moves m_pNodeHead to the new node.
    return ToPosition(Link(NewNode(newElement), at->pPrev, at));
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    if (position == nullptr) return AddTail(newElement);
    CNode* at = ToNode(position);
    return ToPosition(Link(NewNode(newElement), at, at->pNext));
  }

  // The search begins after startAfter, so passing back the last match finds the next one.
  // Elements are matched by CompareElements, and null means no match.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    CNode* node = startAfter == nullptr ? m_pNodeHead : ToNode(startAfter)->pNext;
    for (; node != nullptr; node = node->pNext) {
      if (CompareElements<TYPE>(&node->data, &searchValue)) return ToPosition(node);
    }
    return nullptr;
  }
  POSITION FindIndex(INT_PTR nIndex) const {
    // With three elements, indexes 0 to 2 are valid and others give null. The walk below is linear
    // from the head.
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* node = m_pNodeHead;
    while (nIndex-- > 0) node = node->pNext;
    return ToPosition(node);
  }

 private:
  static POSITION ToPosition(CNode* node) { return reinterpret_cast<POSITION>(node); }
  static CNode* ToNode(POSITION position) {
    ENSURE(position != nullptr);
    return reinterpret_cast<CNode*>(position);
  }
  // Guards the head and tail accessors, whose pointers are null just when the list is empty.
  static CNode* NonEmpty(CNode* node) {
    ENSURE(node != nullptr);
    return node;
  }
  CNode* NewNode(ARG_TYPE newElement) {
    void* storage = m_pool.Allocate();
    try {
      // The node is built in raw pool storage. If copying the element throws, the slot goes back
      // to the pool; the list is unchanged because linking comes later.
      return ::new (storage) CNode{nullptr, nullptr, TYPE(newElement)};
    } catch (...) {
      m_pool.Free(storage);
      throw;
    }
  }
  // A null neighbour marks an end of the list, so the matching end pointer is set instead. In an
  // empty list both are null and the node becomes head and tail at once.
  CNode* Link(CNode* node, CNode* prev, CNode* next) {
    node->pPrev = prev;
    node->pNext = next;
    (prev != nullptr ? prev->pNext : m_pNodeHead) = node;
    (next != nullptr ? next->pPrev : m_pNodeTail) = node;
    ++m_nCount;
    return node;
  }

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
  PelkoNodePool<CNode> m_pool;
};
