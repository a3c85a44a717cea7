// Arrays, lists and maps as the program uses them.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

#include <set>

namespace CALYXO_TEST_FILE {

namespace {

// Exercises the MFC-style arrays, lists, maps and lock wrappers through their public calls. Each
// test builds its own containers on the stack, edits them step by step and checks size, order and
// lookups after the edits, so later expectations depend on the steps before them. The pointer
// containers are given addresses of locals and the tests free none of them. Lists and maps are
// walked with a POSITION that the call advances and that turns null at the end.
TEST(Collections, ArraysGrowInsertAndRemove)
{
    CArray<int, int> a;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.Add(i), i);
    // Inserting two 99s before index 2 turns 0,1,2,... into 0,1,99,99,2,... with 12 elements;
    // dropping the first then leaves 1,99,99,2,... with 11.
    a.InsertAt(2, 99, 2);
    a.RemoveAt(0, 1);
    ASSERT_EQ(a.GetSize(), 11);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 99);
    EXPECT_EQ(a[2], 99);
    EXPECT_EQ(a[3], 2);
    EXPECT_EQ(a.GetUpperBound(), 10);
    // Writing past the end grows the array to index + 1, here 21, and the gap from 11 to 19 reads
    // as zero.
    a.SetAtGrow(20, 7);
    EXPECT_EQ(a.GetSize(), 21);
    EXPECT_EQ(a[19], 0);
    EXPECT_THROW(a.GetAt(21), CInvalidArgException*);
    a.SetSize(3, 5);
    EXPECT_EQ(a.GetSize(), 3);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());

    CPtrArray ptrs;
    int x = 1;
    ptrs.Add(&x);
    EXPECT_EQ(ptrs[0], &x);
    CStringArray strings;
    strings.SetAtGrow(2, _T("c"));
    EXPECT_EQ(strings.GetSize(), 3);
    EXPECT_EQ(strings[0], _T(""));
    EXPECT_EQ(strings[2], _T("c"));
}

TEST(Collections, ListsWalkBothWaysAndEditInPlace)
{
    CPtrList list(10);
    int a = 1, b = 2, c = 3;
    list.AddTail(&b);
    list.AddHead(&a);
    // The position is kept because it stays valid while other nodes are added or removed.
    POSITION pc = list.AddTail(&c);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &c);
    EXPECT_EQ(list.Find(&b) != nullptr, true);
    EXPECT_EQ(list.FindIndex(2), pc);
    POSITION pos = list.GetTailPosition();
    std::vector<void*> backwards;
    while (pos)
        backwards.push_back(list.GetPrev(pos));
    EXPECT_EQ(backwards, (std::vector<void*>{&c, &b, &a}));
    // The list goes from a,b,c to a,b,a,c, then to a,a,c once b is removed; taking head and tail
    // leaves the single middle a.
    list.InsertBefore(pc, &a);
    list.RemoveAt(list.Find(&b));
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.RemoveTail(), &c);
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(Collections, MapsLookUpReplaceAndVisitEveryPairOnce)
{
    CMapStringToPtr map;
    int values[40];
    for (int i = 0; i < 40; ++i) {
        CString key;
        key.Format(_T("key%d"), i);
        map.SetAt(key, &values[i]);
    }
    // Assigning through the index operator to an existing key replaces its value, so the count
    // stays 40.
    map[_T("key3")] = &values[0];
    EXPECT_EQ(map.GetCount(), 40);
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup(_T("key3"), found));
    EXPECT_EQ(found, &values[0]);
    EXPECT_FALSE(map.Lookup(_T("KEY3"), found));
    EXPECT_TRUE(map.RemoveKey(_T("key7")));
    EXPECT_FALSE(map.RemoveKey(_T("key7")));
    std::set<CString> seen;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        // Insertion into the set fails on a repeated key, so this catches a walk that visits a
        // pair twice; the size of 39 below catches one that skips a pair.
        EXPECT_TRUE(seen.insert(key).second);
    }
    EXPECT_EQ(seen.size(), 39u);
    EXPECT_EQ(seen.count(_T("key7")), 0u);

    CMap<int, int, CString, LPCTSTR> numbers;
    numbers[5] = _T("five");
    numbers.SetAt(6, _T("six"));
    CString text;
    EXPECT_TRUE(numbers.Lookup(5, text));
    EXPECT_EQ(text, _T("five"));
    numbers.RemoveAll();
    EXPECT_FALSE(numbers.Lookup(6, text));
    EXPECT_EQ(numbers.GetStartPosition(), nullptr);
}

// Derives from CObject because CObArray stores CObject pointers; the value tells the instances
// apart.
class CCounted : public CObject {
public:
    explicit CCounted(int v) : m_nValue(v) {}
    int m_nValue;
};

TEST(Collections, TypedFormsKeepTheirElementTypes)
{
    CStringList names;
    names.AddTail(_T("alpha"));
    names.AddTail(_T("beta"));
    POSITION found = names.Find(_T("beta"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(names.GetAt(found), _T("beta"));
    EXPECT_EQ(names.Find(_T("gamma")), nullptr);

    CCounted one(1), two(2);
    CTypedPtrArray<CObArray, CCounted*> objects;
    objects.Add(&one);
    objects.Add(&two);
    EXPECT_EQ(objects[1]->m_nValue, 2);
    CTypedPtrList<CPtrList, CCounted*> list;
    list.AddTail(&two);
    list.AddHead(&one);
    EXPECT_EQ(list.GetHead()->m_nValue, 1);
    EXPECT_EQ(list.RemoveTail()->m_nValue, 2);
    CTypedPtrMap<CMapStringToPtr, CString, CCounted*> byName;
    byName.SetAt(_T("two"), &two);
    CCounted* hit = nullptr;
    EXPECT_TRUE(byName.Lookup(_T("two"), hit));
    EXPECT_EQ(hit, &two);
    EXPECT_FALSE(byName.Lookup(_T("one"), hit));

    CMapStringToString texts;
    texts[_T("k")] = _T("v");
    CString v;
    EXPECT_TRUE(texts.Lookup(_T("k"), v));
    EXPECT_EQ(v, _T("v"));
    CMapWordToPtr words;
    words.SetAt(7, &one);
    void* p = nullptr;
    EXPECT_TRUE(words.Lookup(7, p));
    EXPECT_EQ(p, &one);
}

TEST(Collections, SynchronisationObjectsLockAndUnlock)
{
    CCriticalSection cs;
    {
        CSingleLock lock(&cs, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        lock.Unlock();
        EXPECT_FALSE(lock.IsLocked());
        // Locked again on purpose, so that the end of the scope has a held lock to release.
        EXPECT_TRUE(lock.Lock());
    }
    EXPECT_TRUE(TryEnterCriticalSection(&cs.m_sect));
    LeaveCriticalSection(&cs.m_sect);
    // Starts unsignalled and with manual reset, so the first zero-length wait fails at once and
    // the one after SetEvent succeeds.
    CEvent event(FALSE, TRUE);
    CSingleLock wait(&event);
    EXPECT_FALSE(wait.Lock(0));
    event.SetEvent();
    EXPECT_TRUE(wait.Lock(0));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
