#pragma once
// A serialisable array of UTF-16 strings on the framework's object model.
#include "Platform/MFC/Archive.h"
#include "Platform/MFC/Object.h"
#include "Platform/MFC/String.h"

#include <cstdint>

class CUStringArray : public CObject {
    DECLARE_SERIAL(CUStringArray)
public:
    CUStringArray();
    ~CUStringArray() override;
    CUStringArray(const CUStringArray&) = delete;
    CUStringArray& operator=(const CUStringArray&) = delete;

    int32_t GetSize() const { return m_nSize; }
    int32_t GetUpperBound() const { return m_nSize - 1; }
    int32_t GetAllocatedSize() const { return m_nMaxSize; }
    // newSize 0 frees everything; a negative growBy keeps the current one (0 = automatic).
    void SetSize(int32_t newSize, int32_t growBy = -1);
    void RemoveAll() { SetSize(0); }

    const CStringW& GetAt(int32_t index) const;
    void SetAt(int32_t index, const wchar_t* text);
    CStringW& ElementAt(int32_t index);
    const CStringW& operator[](int32_t index) const { return GetAt(index); }
    CStringW& operator[](int32_t index) { return ElementAt(index); }
    void SetAtGrow(int32_t index, const wchar_t* text);
    int32_t Add(const wchar_t* text);

    // Storing: the count, then every string (always wide). Loading: the array is resized to
    // the count and each element read in place.
    void Serialize(CArchive& ar) override;

private:
    CStringW* m_pData;
    int32_t m_nSize;
    int32_t m_nMaxSize;
    int32_t m_nGrowBy;
};
