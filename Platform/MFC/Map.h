/*
 * Stores key and value pairs in chained hash buckets: the key's hash modulo the table size picks
 * the bucket, and lookup, insertion and removal all rely on that same choice. The table is
 * allocated on the first insertion at the latest and does not grow with the count, so another size
 * has to be set through InitHashTable while the map is empty. Each pair lives in its own node,
 * which the map owns. A walk starts at GetStartPosition, and each GetNextAssoc gives one pair and
 * moves the position to the next.
 */
#pragma once
// Map collections: the CMap template (a hash table walked by POSITION in no fixed order) and
// the framework's typed maps.
#include "Platform/MFC/List.h"

#include <cstring>
#include <type_traits>
#include <utility>

// For example, 0x1230 becomes 0x123, or 291, and falls in bucket 291 % 17 = 2 of a default table.
// Values that differ only in the low four bits share a hash and are told apart by comparing keys.
template <class ARG_KEY> inline UINT HashKey(ARG_KEY key)
{
    // Integers and pointers: the value without its low alignment bits.
    return static_cast<UINT>(static_cast<DWORD_PTR>(key) >> 4);
}
// Each step multiplies by 33 and adds the character: "ab" gives 97, then 97 * 33 + 98 = 3299.
// Overflow wraps, and a null key hashes to 0 like an empty one.
template <> inline UINT HashKey<LPCWSTR>(LPCWSTR key)
{
    UINT h = 0;
    for (; key && *key; ++key)
        h = (h << 5) + h + static_cast<UINT>(*key);
    return h;
}
// Bytes are widened as unsigned char, so one above 127 adds its positive value and not a
// sign-extended one.
template <> inline UINT HashKey<LPCSTR>(LPCSTR key)
{
    UINT h = 0;
    for (; key && *key; ++key)
        h = (h << 5) + h + static_cast<unsigned char>(*key);
    return h;
}
template <> inline UINT HashKey<const CStringW&>(const CStringW& key) { return HashKey<LPCWSTR>(key.GetString()); }
template <> inline UINT HashKey<const CStringA&>(const CStringA& key) { return HashKey<LPCSTR>(key.GetString()); }
template <> inline UINT HashKey<void*>(void* key) { return static_cast<UINT>(reinterpret_cast<DWORD_PTR>(key) >> 4); }
template <> inline UINT HashKey<const void*>(const void* key) { return static_cast<UINT>(reinterpret_cast<DWORD_PTR>(key) >> 4); }

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        // The full hash, kept so that keys are compared only when hashes match and a walk can find
        // the node's bucket again.
        UINT nHashValue;
        KEY key;
        VALUE value;
    };

public:
    typedef CAssoc CPair;

    explicit CMap(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CMap() override { RemoveAll(); }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // On a miss rValue is left as it was.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        CAssoc* a = Find(key);
        if (!a)
            return FALSE;
        rValue = a->value;
        return TRUE;
    }
    // A missing key is inserted with a value-initialised VALUE, null for a pointer, so merely
    // reading through this operator adds an entry where Lookup does not. Nodes do not move, so the
    // reference holds until its key is removed.
    VALUE& operator[](ARG_KEY key)
    {
        CAssoc* a = Find(key);
        if (a)
            return a->value;
        if (!m_pHashTable)
            InitHashTable(m_nHashTableSize);
        UINT h = HashKey<ARG_KEY>(key);
        a = new CAssoc{m_pHashTable[h % m_nHashTableSize], h, KEY(key), VALUE()};
        m_pHashTable[h % m_nHashTableSize] = a;
        ++m_nCount;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (!m_pHashTable)
            return FALSE;
        UINT h = HashKey<ARG_KEY>(key);
        const KEY& k = KeyOf(key);
        // link points at whatever leads to the current node, the bucket slot or a predecessor's
        // pNext, so the first node of a chain needs no special case.
        CAssoc** link = &m_pHashTable[h % m_nHashTableSize];
        for (CAssoc* a = *link; a; link = &a->pNext, a = a->pNext) {
            if (a->nHashValue == h && CompareElements<KEY>(&a->key, &k)) {
                *link = a->pNext;
                delete a;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        if (m_pHashTable) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                for (CAssoc* a = m_pHashTable[i]; a;) {
                    CAssoc* next = a->pNext;
                    delete a;
                    a = next;
                }
            }
            delete[] m_pHashTable;
        }
        // The table size is kept, so the next insertion allocates the same number of buckets
        // again.
        m_pHashTable = nullptr;
        m_nCount = 0;
    }
    // Sizes the table (only while the map is empty); a prime near the expected count is best.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        // Resizing under existing nodes would leave them in buckets their hashes no longer select,
        // and a size of zero would break the modulo.
        if (m_nCount != 0 || hashSize == 0)
            return;
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
        m_nHashTableSize = hashSize;
        // Without bAllocNow only the size is recorded, and operator[] allocates the table when the
        // first key arrives.
        if (bAllocNow) {
            m_pHashTable = new CAssoc*[hashSize];
            memset(m_pHashTable, 0, sizeof(CAssoc*) * hashSize);
        }
    }

    // The marker is no node address; GetNextAssoc turns it into the first occupied bucket.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        CAssoc* a = reinterpret_cast<CAssoc*>(rNextPosition);
        if (!a || !m_pHashTable)
            AfxThrowInvalidArgException();
        if (rNextPosition == BEFORE_START_POSITION)
            a = FirstFrom(0);
        if (!a)
            AfxThrowInvalidArgException();
        // Follows the chain, then the later buckets: after the last node of bucket 16 in a table
        // of 17, FirstFrom(17) finds nothing and the position becomes null. As the next node is
        // already chosen, the pair handed out may be removed before the following call.
        CAssoc* next = a->pNext ? a->pNext : FirstFrom(a->nHashValue % m_nHashTableSize + 1);
        rNextPosition = reinterpret_cast<POSITION>(next);
        rKey = a->key;
        rValue = a->value;
    }

protected:
    CAssoc* Find(ARG_KEY key) const
    {
        if (!m_pHashTable)
            return nullptr;
        UINT h = HashKey<ARG_KEY>(key);
        // KeyOf may build a temporary, such as a CString from an LPCTSTR; the const reference
        // keeps it alive for the whole search.
        const KEY& k = KeyOf(key);
        for (CAssoc* a = m_pHashTable[h % m_nHashTableSize]; a; a = a->pNext)
            if (a->nHashValue == h && CompareElements<KEY>(&a->key, &k))
                return a;
        return nullptr;
    }
    CAssoc* FirstFrom(UINT bucket) const
    {
        for (UINT i = bucket; i < m_nHashTableSize; ++i)
            if (m_pHashTable[i])
                return m_pHashTable[i];
        return nullptr;
    }
    // The key as the stored type, for the comparison.
    static const KEY& KeyOf(const KEY& k) { return k; }
    // Takes part only when the argument type differs from KEY, and then converts by value. An
    // argument that already is a KEY goes through the other overload without a copy.
    template <class A> static KEY KeyOf(const A& a, typename std::enable_if<!std::is_same<A, KEY>::value>::type* = nullptr)
    {
        return KEY(a);
    }

    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;
};

#define MFC_DECLARE_TYPED_MAP(class_name, KEY, ARG_KEY, VALUE, ARG_VALUE)                      \
    class class_name : public CMap<KEY, ARG_KEY, VALUE, ARG_VALUE> {                          \
        DECLARE_DYNAMIC(class_name)                                                           \
    public:                                                                                   \
        explicit class_name(INT_PTR nBlockSize = 10) : CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>(nBlockSize) {} \
    };

MFC_DECLARE_TYPED_MAP(CMapStringToPtr, CString, LPCTSTR, void*, void*)
MFC_DECLARE_TYPED_MAP(CMapStringToOb, CString, LPCTSTR, CObject*, CObject*)
MFC_DECLARE_TYPED_MAP(CMapStringToString, CString, LPCTSTR, CString, LPCTSTR)
MFC_DECLARE_TYPED_MAP(CMapPtrToPtr, void*, void*, void*, void*)
MFC_DECLARE_TYPED_MAP(CMapPtrToWord, void*, void*, WORD, WORD)
MFC_DECLARE_TYPED_MAP(CMapWordToPtr, WORD, WORD, void*, void*)
MFC_DECLARE_TYPED_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*)

template <class BASE_CLASS, class KEY, class VALUE> class CTypedPtrMap : public BASE_CLASS {
public:
    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
    // The base map's stored value type, found from what its operator[] returns: void* for
    // CMapStringToPtr.
    typedef typename std::remove_reference<decltype(std::declval<BASE_CLASS&>()[std::declval<KEY>()])>::type BaseValue;
    // Goes through a local of the base's type, since a VALUE& cannot bind to the base's parameter.
    // On a miss rValue is therefore set to null, unlike in the base.
    BOOL Lookup(KEY key, VALUE& rValue) const
    {
        BaseValue v{};
        BOOL ok = BASE_CLASS::Lookup(key, v);
        rValue = static_cast<VALUE>(v);
        return ok;
    }
    // Views the stored slot itself as a VALUE, so assignment through the result changes the map.
    VALUE& operator[](KEY key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
    void SetAt(KEY key, VALUE v) { BASE_CLASS::SetAt(key, v); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
    // rKey goes straight to the base, so KEY has to fit the base's stored key type, for instance
    // CString and not LPCTSTR.
    void GetNextAssoc(POSITION& pos, KEY& rKey, VALUE& rValue) const
    {
        BaseValue v{};
        BASE_CLASS::GetNextAssoc(pos, rKey, v);
        rValue = static_cast<VALUE>(v);
    }
};
