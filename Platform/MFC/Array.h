/*
 * Keeps a growable sequence in a std::vector and saves or loads it through an archive.
 * CArray::SetSize is the central step: the adding and inserting methods resize through it, so the
 * growth policy and m_nGrowBy apply in one place, while indexed access goes through Check, which
 * throws on a bad index. Serialize stores a count and then hands the buffer to SerializeElements,
 * whose specialisations choose the format by element type. The typed arrays and CTypedPtrArray put
 * argument types and casts on top and hold no further data.
 */
#pragma once
// Array collections: the CArray template and the framework's typed arrays. An array grows by
// its grow-by step, or (grow-by 0) by an eighth of its size limited to 4..1024 elements.
#include "Platform/MFC/Archive.h"

#include <type_traits>
#include <vector>

// Serialises `nCount` elements. Plain data goes as raw bytes; strings one by one; objects
// through their records.
template <typename TYPE> void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    // A type with constructors or owned memory cannot be restored from raw bytes, so it fails to
    // compile here until it gets a specialisation. Serialize calls SerializeElements with an
    // explicit template argument, so a plain overload would not be picked up.
    static_assert(std::is_trivially_copyable<TYPE>::value, "elements of this type need their own SerializeElements");
    if (nCount <= 0)
        return;
    UINT bytes = static_cast<UINT>(static_cast<size_t>(nCount) * sizeof(TYPE));
    if (ar.IsStoring())
        ar.Write(pElements, bytes);
    else if (ar.Read(pElements, bytes) != bytes)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}
template <> inline void SerializeElements<CStringW>(CArchive& ar, CStringW* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}
template <> inline void SerializeElements<CStringA>(CArchive& ar, CStringA* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}
template <> inline void SerializeElements<CObject*>(CArchive& ar, CObject** pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        if (ar.IsStoring())
            ar.WriteObject(pElements[i]);
        else
            pElements[i] = ar.ReadObject(nullptr);
    }
}

// Smallest number of archive bytes one element takes, to check a loaded count before the
// elements are allocated.
template <typename TYPE> constexpr ULONGLONG MinArchiveElementSize()
{
    // An empty string still takes its one length byte and a null object its u16 tag, hence 1 and
    // 2. These are lower bounds, so a valid archive is not refused.
    return std::is_same<TYPE, CStringW>::value || std::is_same<TYPE, CStringA>::value ? 1
           : std::is_same<TYPE, CObject*>::value ? 2
                                                 : sizeof(TYPE);
}

template <typename TYPE, typename ARG_TYPE = TYPE> inline BOOL CompareElements(const TYPE* a, const ARG_TYPE* b)
{
    return *a == *b;
}

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    INT_PTR GetAllocSize() const { return static_cast<INT_PTR>(m_data.capacity()); }

    // A negative nGrowBy leaves the stored step as it is. Growth may move the elements, which
    // invalidates pointers and references taken earlier from GetData or GetAt.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize == 0) {
            // Swapping with an empty vector gives the memory back, which clear() would not
            // guarantee. With the capacity at zero, the next SetSize reserves just the size asked
            // for.
            std::vector<TYPE>().swap(m_data);
            return;
        }
        size_t n = static_cast<size_t>(nNewSize);
        if (m_data.capacity() == 0) {
            m_data.reserve(n);
        } else if (n > m_data.capacity()) {
            size_t step = static_cast<size_t>(m_nGrowBy);
            if (step == 0) {
                // With 100 elements filling a capacity of 100 and no grow-by step, 100 / 8 gives
                // 12, so a request for 101 reserves 112. A size of 16 gives 2, raised to 4; a size
                // of 10000 gives 1250, cut to 1024.
                step = m_data.size() / 8;
                step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
            }
            size_t grown = m_data.capacity() + step;
            m_data.reserve(n > grown ? n : grown);
        }
        // New elements are value-initialised, so numbers and pointers start as zero; shrinking to
        // a non-zero size keeps the capacity.
        m_data.resize(n);
    }
    void RemoveAll() { SetSize(0, -1); }
    void FreeExtra() { m_data.shrink_to_fit(); }

    const TYPE& GetAt(INT_PTR i) const { Check(i); return m_data[static_cast<size_t>(i)]; }
    TYPE& GetAt(INT_PTR i) { Check(i); return m_data[static_cast<size_t>(i)]; }
    void SetAt(INT_PTR i, ARG_TYPE e) { Check(i); m_data[static_cast<size_t>(i)] = e; }
    TYPE& ElementAt(INT_PTR i) { return GetAt(i); }
    const TYPE& ElementAt(INT_PTR i) const { return GetAt(i); }
    // An empty array answers null even when it still has capacity.
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }

    // Writing past the end extends the array, and the elements skipped over keep their initial
    // values: SetAtGrow(5, e) on an array of 3 makes the size 6, with elements 3 and 4 left at
    // their defaults.
    void SetAtGrow(INT_PTR i, ARG_TYPE e)
    {
        if (i < 0)
            AfxThrowInvalidArgException();
        if (i >= GetSize()) {
            TYPE copy(e); // e may refer into the array
            SetSize(i + 1, -1);
            m_data[static_cast<size_t>(i)] = copy;
            return;
        }
        m_data[static_cast<size_t>(i)] = e;
    }
    INT_PTR Add(ARG_TYPE e)
    {
        INT_PTR i = GetSize();
        SetAtGrow(i, e);
        return i;
    }
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = GetSize();
        // The copy is taken before resizing so that an array can be appended to itself.
        std::vector<TYPE> copy(src.m_data);
        SetSize(old + static_cast<INT_PTR>(copy.size()));
        for (size_t k = 0; k < copy.size(); ++k)
            m_data[static_cast<size_t>(old) + k] = copy[k];
        return old;
    }
    void Copy(const CArray& src)
    {
        // The grow-by step is not copied; the target keeps its own.
        if (&src != this)
            m_data = src.m_data;
    }
    void InsertAt(INT_PTR nIndex, ARG_TYPE e, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
            AfxThrowInvalidArgException();
        // The argument may refer to an element that the resize or the shift below moves or
        // overwrites.
        TYPE copy(e);
        if (nIndex >= GetSize()) {
            SetSize(nIndex + nCount, -1);
        } else {
            SetSize(GetSize() + nCount, -1);
            // Shifting from the top down keeps each source intact until it has been read.
            // Inserting 2 at index 1 of 5 elements resizes to 7, then moves 4 to 6, 3 to 5, 2 to 4
            // and 1 to 3, leaving slots 1 and 2 to fill.
            for (INT_PTR k = GetSize() - 1; k >= nIndex + nCount; --k)
                m_data[static_cast<size_t>(k)] = m_data[static_cast<size_t>(k - nCount)];
        }
        for (INT_PTR k = 0; k < nCount; ++k)
            m_data[static_cast<size_t>(nIndex + k)] = copy;
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0)
            AfxThrowInvalidArgException();
        // Working from a copy lets an array be inserted into itself. Each single insert shifts the
        // tail again, so the cost grows with both lengths.
        std::vector<TYPE> copy(pNewArray->m_data);
        for (size_t k = 0; k < copy.size(); ++k)
            InsertAt(nStartIndex + static_cast<INT_PTR>(k), copy[k], 1);
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        // A count of zero is accepted, even at nIndex == GetSize(), and removes nothing.
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
        } else {
            DWORD_PTR n = ar.ReadCount();
            // The limit of 0x7FFFFFFF also keeps the multiplication within 64 bits. For DWORD
            // elements a count of 1000 needs at least 4000 bytes left, otherwise the load stops
            // before SetSize allocates.
            if (n > 0x7FFFFFFF || static_cast<ULONGLONG>(n) * MinArchiveElementSize<TYPE>() > ar.GetRemainingBytes())
                AfxThrowArchiveException(CArchiveException::endOfFile);
            SetSize(static_cast<INT_PTR>(n), -1);
        }
        SerializeElements<TYPE>(ar, GetData(), GetSize());
    }

protected:
    void Check(INT_PTR i) const
    {
        if (i < 0 || i >= GetSize())
            AfxThrowInvalidArgException();
    }

    std::vector<TYPE> m_data;
    INT_PTR m_nGrowBy = 0;
};

// The framework's typed arrays.
#define MFC_DECLARE_TYPED_ARRAY(class_name, TYPE, ARG_TYPE, DECL)                              \
    class class_name : public CArray<TYPE, ARG_TYPE> {                                        \
        DECL(class_name)                                                                      \
    public:                                                                                   \
        class_name() = default;                                                               \
    };

// The pointer arrays do not own what they point to: removing an element or destroying the array
// drops only the pointer. CStringArray takes LPCTSTR but stores its own CString.
MFC_DECLARE_TYPED_ARRAY(CByteArray, BYTE, BYTE, DECLARE_SERIAL)
MFC_DECLARE_TYPED_ARRAY(CWordArray, WORD, WORD, DECLARE_SERIAL)
MFC_DECLARE_TYPED_ARRAY(CDWordArray, DWORD, DWORD, DECLARE_SERIAL)
MFC_DECLARE_TYPED_ARRAY(CUIntArray, UINT, UINT, DECLARE_DYNAMIC)
MFC_DECLARE_TYPED_ARRAY(CPtrArray, void*, void*, DECLARE_DYNAMIC)
MFC_DECLARE_TYPED_ARRAY(CObArray, CObject*, CObject*, DECLARE_SERIAL)
MFC_DECLARE_TYPED_ARRAY(CStringArray, CString, LPCTSTR, DECLARE_SERIAL)

// Pointer arrays typed for their elements.
template <class BASE_CLASS, class TYPE> class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE_CLASS::GetAt(i)); }
    // The base's slot itself is reinterpreted so that assigning through the reference changes the
    // array. This requires TYPE to be a pointer with the same representation as the base's
    // element.
    TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(i)); }
    void SetAt(INT_PTR i, TYPE p) { BASE_CLASS::SetAt(i, p); }
    void SetAtGrow(INT_PTR i, TYPE p) { BASE_CLASS::SetAtGrow(i, p); }
    INT_PTR Add(TYPE p) { return BASE_CLASS::Add(p); }
    void InsertAt(INT_PTR i, TYPE p, INT_PTR n = 1) { BASE_CLASS::InsertAt(i, p, n); }
    TYPE operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
};
