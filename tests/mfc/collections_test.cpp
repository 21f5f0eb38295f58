/*
 * Checks the array, list and map templates and the ready-made collections built for strings,
 * pointers and numbers. Two things are tested side by side: the visible contents after edits, and
 * the lifetime of the elements. For lifetimes the tests store Tracked, whose static count of
 * living objects is compared with the collection's size after growth, removal and destruction.
 * That count is shared by the whole program, so a test that checks it resets it first and keeps
 * its collection in an inner scope, after which the count must be back at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afxtempl.h"
#include "mfc/collections.h"

namespace {

// An element that counts its lives and owns heap memory, so a byte-wise
// relocation or a missed destructor shows up as a count mismatch or an ASan report.
struct Tracked {
  // Goes up in the constructors, copy and move included, and down in the destructor. Assignment
  // leaves it alone, as no object is born or dies.
  static inline int alive = 0;
  static inline int constructed = 0;
  std::string text;

  Tracked() : text("default-value-long-enough-to-live-on-the-heap") { ++alive, ++constructed; }
  Tracked(int n) : text("value-" + std::to_string(n) + "-long-enough-to-live-on-the-heap") { ++alive, ++constructed; }
  Tracked(const Tracked& o) : text(o.text) { ++alive, ++constructed; }
  Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++alive, ++constructed; }
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&&) = default;
  ~Tracked() { --alive; }
  bool operator==(const Tracked& o) const { return text == o.text; }
  static void Reset() { alive = constructed = 0; }
};

// The temporary is gone when the function returns, so calling this between checks does not disturb
// the alive count.
std::string Text(int n) { return Tracked(n).text; }

template <class List>
std::vector<int> Forward(const List& list) {
  std::vector<int> out;
  // GetNext answers the element at pos and moves pos on, to null after the tail, so the loop needs
  // no step of its own.
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out.push_back(list.GetNext(pos));
  return out;
}
template <class List>
std::vector<int> Backward(const List& list) {
  std::vector<int> out;
  for (POSITION pos = list.GetTailPosition(); pos != nullptr;) out.push_back(list.GetPrev(pos));
  return out;
}

TEST(CArrayTest, ElementsLiveExactlyWhileInTheArray) {
  Tracked::Reset();
  {
    CArray<Tracked, const Tracked&> array;
    for (int i = 0; i < 100; ++i) array.Add(Tracked(i));  // many regrowths
    EXPECT_EQ(Tracked::alive, 100);
    // Three copies make 103 elements, and dropping the first five leaves 98. The copies move from
    // indexes 10 to 12 down to 5 to 7, so index 8 holds the element that was number 10.
    array.InsertAt(10, Tracked(-1), 3);
    array.RemoveAt(0, 5);
    EXPECT_EQ(array.GetSize(), 98);
    EXPECT_EQ(Tracked::alive, 98);
    EXPECT_EQ(array[5].text, Text(-1));
    EXPECT_EQ(array[8].text, Text(10));
    array.SetSize(10);
    EXPECT_EQ(Tracked::alive, 10);
    // The ten new places are default-constructed, as the text of the last one shows.
    array.SetSize(20, 2);
    EXPECT_EQ(Tracked::alive, 20);
    EXPECT_EQ(array[19].text, Tracked().text);
    array.FreeExtra();
    EXPECT_EQ(Tracked::alive, 20);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(CArrayTest, AddingAnElementOfTheSameArrayWhileItGrowsKeepsItsValue) {
  CArray<Tracked, const Tracked&> array;
  array.Add(Tracked(7));
  // The argument is a reference into the array's own storage. When the array grows, that storage
  // is replaced, so the value must be secured before the old element goes away.
  for (int i = 0; i < 50; ++i) array.Add(array[0]);
  // Inserting at the front also shifts the element the reference points to. The count goes from 51
  // to 91, and appending the array to itself doubles that to 182.
  array.InsertAt(0, array[3], 40);
  for (INT_PTR i = 0; i < array.GetSize(); ++i) ASSERT_EQ(array[i].text, Text(7)) << i;
  array.Append(array);
  EXPECT_EQ(array.GetSize(), 182);
  EXPECT_EQ(array[181].text, Text(7));
}

TEST(CArrayTest, EditingOperations) {
  CArray<int, int> a;
  a.SetAtGrow(4, 9);  // fills the gap with value-initialised elements
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a.GetAt(4), 9);
  // The array ends at index 4, so 5 and 6 are filled with zeros and the two threes go to 7 and 8,
  // for a size of 9.
  a.InsertAt(7, 3, 2);  // past the end: the gap is filled too
  ASSERT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a[6], 0);
  EXPECT_EQ(a[7], 3);
  CArray<int, int> b;
  b.Add(1);
  b.Add(2);
  a.InsertAt(1, &b);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[2], 2);
  EXPECT_EQ(a[3], 0);
  // Append answers the index of the first element it added: 11 before, hence 13 elements and an
  // upper bound of 12 after.
  EXPECT_EQ(a.Append(b), 11);
  EXPECT_EQ(a.GetUpperBound(), 12);
  b.Copy(a);
  EXPECT_EQ(b.GetCount(), 13);
  EXPECT_EQ(b.GetData()[12], 2);
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetData(), nullptr);
}

TEST(CArrayTest, BadIndexesThrowInvalidArgument) {
  CArray<int, int> a;
  a.Add(1);
  // MFC exceptions are thrown as pointers, and whoever catches one must call Delete on it. An
  // exception of another type is not caught here and fails the test.
  auto expectThrow = [](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (CInvalidArgException* e) {
      e->Delete();
    }
  };
  // With one element, index 1 is the first one out of range.
  expectThrow([&] { a.GetAt(1); });
  expectThrow([&] { a[-1]; });
  expectThrow([&] { a.SetAt(5, 0); });
  expectThrow([&] { a.RemoveAt(0, 2); });
  expectThrow([&] { a.SetSize(-1); });
  expectThrow([&] { a.InsertAt(-1, 0); });
  // The refused calls must leave the size as it was.
  EXPECT_EQ(a.GetSize(), 1);
}

TEST(CListTest, PositionsWalkInInsertionOrderBothWays) {
  CList<int, int> list(3);  // small blocks: nodes span several of them
  list.AddTail(2);
  list.AddTail(3);
  list.AddHead(1);
  POSITION three = list.Find(3);
  list.InsertBefore(three, 25);
  list.InsertAfter(three, 4);
  // A null position stands for the ends: InsertBefore then adds at the head and InsertAfter at the
  // tail.
  list.InsertBefore(nullptr, 0);
  list.InsertAfter(nullptr, 5);
  EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 25, 3, 4, 5}));
  EXPECT_EQ(Backward(list), (std::vector<int>{5, 4, 3, 25, 2, 1, 0}));
  EXPECT_EQ(list.GetAt(list.FindIndex(3)), 25);
  EXPECT_EQ(list.FindIndex(7), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  list.RemoveAt(list.Find(25));
  // With 25 gone the list is 0 to 5. The head becomes -1, and taking off both ends leaves 1, 2, 3,
  // 4.
  list.SetAt(list.GetHeadPosition(), -1);
  EXPECT_EQ(list.RemoveHead(), -1);
  EXPECT_EQ(list.RemoveTail(), 5);
  EXPECT_EQ(list.GetHead(), 1);
  EXPECT_EQ(list.GetTail(), 4);
  EXPECT_EQ(list.GetCount(), 4);
  // Find after a position skips the earlier matches.
  list.AddTail(2);
  POSITION first = list.Find(2);
  POSITION second = list.Find(2, first);
  EXPECT_NE(second, first);
  EXPECT_EQ(list.GetTailPosition(), second);
  EXPECT_EQ(list.Find(2, second), nullptr);
}

TEST(CListTest, AppendingAListToItselfDoublesItInOrder) {
  CList<int, int> list;
  for (int i = 1; i <= 3; ++i) list.AddTail(i);
  // The source grows while it is being copied, so the copy must stop at the original three
  // elements or it would run after its own new nodes. The list goes from 3 to 6 and then to 12.
  list.AddTail(&list);
  list.AddHead(&list);
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

TEST(CListTest, ElementsLiveExactlyWhileInTheList) {
  Tracked::Reset();
  {
    CList<Tracked, const Tracked&> list(4);
    for (int i = 0; i < 30; ++i) list.AddTail(Tracked(i));
    EXPECT_EQ(Tracked::alive, 30);
    Tracked head = list.RemoveHead();
    EXPECT_EQ(head.text, Text(0));
    EXPECT_EQ(Tracked::alive, 30);  // 29 in the list and the one taken out
    // Index 10 leaves 28 elements in the list, and with the local head that makes 29.
    list.RemoveAt(list.FindIndex(10));
    EXPECT_EQ(Tracked::alive, 29);
    list.RemoveAll();
    EXPECT_EQ(Tracked::alive, 1);
    list.AddHead(Tracked(1));  // the list works again after its blocks are released
    EXPECT_EQ(list.GetHead().text, Text(1));
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(CListTest, EmptyListAccessThrowsInvalidArgument) {
  CList<int, int> list;
  // Runs the four accessors one at a time, because the first throw would skip any that followed in
  // the same try block.
  for (int which = 0; which < 4; ++which) {
    try {
      if (which == 0) list.GetHead();
      if (which == 1) list.GetTail();
      if (which == 2) list.RemoveHead();
      if (which == 3) list.RemoveTail();
      ADD_FAILURE() << which;
    } catch (CInvalidArgException* e) {
      e->Delete();
    }
  }
}

TEST(CMapTest, GrowsFarBeyondItsBucketsAndIteratesEveryRecordOnce) {
  Tracked::Reset();
  {
    CMap<int, int, Tracked, const Tracked&> map;
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    // With 17 buckets, 5000 records average about 294 a bucket, so lookups depend on the chains
    // being followed correctly. Keys are multiples of 7, which lets the tests below use 3 as an
    // absent key.
    for (int i = 0; i < 5000; ++i) map.SetAt(i * 7, Tracked(i));
    map[0] = Tracked(-1);  // replaces, does not add
    EXPECT_EQ(map.GetCount(), 5000);
    EXPECT_EQ(Tracked::alive, 5000);
    Tracked value;
    ASSERT_TRUE(map.Lookup(4999 * 7, value));
    EXPECT_EQ(value.text, Text(4999));
    EXPECT_FALSE(map.Lookup(3, value));

    map.InitHashTable(1021);  // rehash keeps every record
    EXPECT_EQ(map.GetCount(), 5000);
    ASSERT_TRUE(map.Lookup(0, value));
    EXPECT_EQ(value.text, Text(-1));

    std::vector<bool> seen(5000, false);
    int key = 0;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
      map.GetNextAssoc(pos, key, value);
      ASSERT_EQ(key % 7, 0);
      // Dividing by 7 turns the key back into its number, 34993 into 4999, and a record visited
      // twice stops the test here.
      ASSERT_FALSE(seen[key / 7]);
      seen[key / 7] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 5000);

    // Removes the even numbers, 2500 of them. Key 0 is among these, so removing it again must
    // fail.
    for (int i = 0; i < 5000; i += 2) ASSERT_TRUE(map.RemoveKey(i * 7));
    EXPECT_FALSE(map.RemoveKey(0));
    EXPECT_EQ(map.GetCount(), 2500);
    EXPECT_EQ(Tracked::alive, 2500 + 1);  // and the local value
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(CMapTest, StringKeysMatchByText) {
  // The map stores its own string but is searched with a pointer. Hashing and comparing must
  // therefore use the characters, not the address, and the copy below has a different address.
  CMap<std::u16string, const char16_t*, int, int> map;
  std::u16string key = u"番組表";
  map[key.c_str()] = 5;
  int value = 0;
  std::u16string copy = key;
  EXPECT_TRUE(map.Lookup(copy.c_str(), value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(map.Lookup(u"番組", value));
}

TEST(ReadyMadeCollections, StringMapsAndListsWorkWithPlainTextKeys) {
  CMapStringToPtr fonts;
  int gothic = 1, mincho = 2;
  fonts.SetAt(u"MS PGothic", &gothic);
  fonts[u"MS Mincho"] = &mincho;
  WCHAR lookup[] = u"MS PGothic";  // another buffer with the same text
  void* found = nullptr;
  ASSERT_TRUE(fonts.Lookup(lookup, found));
  EXPECT_EQ(found, &gothic);
  EXPECT_FALSE(fonts.Lookup(u"ms pgothic", found));  // keys match case-sensitively
  CString key;
  int seen = 0;
  for (POSITION pos = fonts.GetStartPosition(); pos != nullptr; ++seen) fonts.GetNextAssoc(pos, key, found);
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(fonts.RemoveKey(u"MS Mincho"));
  EXPECT_EQ(fonts.GetCount(), 1);
  EXPECT_TRUE(fonts.IsKindOf(RUNTIME_CLASS(CMapStringToPtr)));

  CStringList names;
  names.AddTail(u"b");
  names.AddHead(CString(u"a"));
  EXPECT_NE(names.Find(u"b"), nullptr);
  EXPECT_EQ(names.GetHead(), CString(u"a"));

  CStringArray texts;
  texts.Add(u"x");
  // Growing to index 2 leaves index 1 as an empty string.
  texts.SetAtGrow(2, u"z");
  EXPECT_EQ(texts.GetSize(), 3);
  EXPECT_TRUE(texts[1].IsEmpty());

  CPtrList pointers(2);
  pointers.AddTail(&gothic);
  EXPECT_EQ(pointers.RemoveHead(), &gothic);
  CDWordArray numbers;
  numbers.SetSize(3);
  EXPECT_EQ(numbers[2], 0u);
}

}  // namespace
