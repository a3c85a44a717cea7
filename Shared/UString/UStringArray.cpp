/*
 * Keeps strings in one contiguous block that grows with some slack and can be stored to or loaded
 * from an archive. Every change of length goes through SetSize, which SetAtGrow, Add and loading
 * all rely on. Elements below the allocated size are constructed strings, and those from the
 * current size upwards are kept empty. Growing moves the block, so references to elements do not
 * survive it.
 */
#include "Shared/UString/UStringArray.h"

#include "Platform/MFC/Exception.h"

#include <new>

IMPLEMENT_SERIAL(CUStringArray, CObject, 0)

namespace {

CStringW* AllocateStrings(int32_t count)
{
    // Turns the C++ allocation failure into the framework's memory exception, so callers see one
    // kind of error; the throw means the final return is never reached.
    try {
        return new CStringW[static_cast<size_t>(count)];
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return nullptr;
}

} // namespace

CUStringArray::CUStringArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

CUStringArray::~CUStringArray() { delete[] m_pData; }

void CUStringArray::SetSize(int32_t newSize, int32_t growBy)
{
    if (newSize < 0)
        AfxThrowInvalidArgException();
    if (growBy >= 0)
        m_nGrowBy = growBy;
    if (newSize == 0) {
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    // The first allocation is exact, without slack; the sizes are set only after it has succeeded.
    if (!m_pData) {
        m_pData = AllocateStrings(newSize);
        m_nSize = m_nMaxSize = newSize;
        return;
    }
    if (newSize <= m_nMaxSize) {
        // Elements past the new end are destroyed: they come back empty when the array grows.
        for (int32_t i = newSize; i < m_nSize; ++i)
            m_pData[i].Empty();
        m_nSize = newSize;
        return;
    }
    // Automatic growth adds an eighth of the size, held between 4 and 1024. With 100 strings in
    // 100 slots, asking for 101 gives a step of 12 and 112 slots.
    int32_t step = m_nGrowBy;
    if (step == 0) {
        step = m_nSize / 8;
        step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
    }
    // Summed in 64 bits, because the slot count plus the step could overflow 32 bits.
    const int64_t wanted = static_cast<int64_t>(m_nMaxSize) + step;
    if (wanted > INT32_MAX)
        AfxThrowMemoryException();
    const int32_t newMax = newSize > wanted ? newSize : static_cast<int32_t>(wanted);
    // Allocated before the old block is released, so a failure here leaves the strings and both
    // sizes as they were.
    CStringW* data = AllocateStrings(newMax);
    for (int32_t i = 0; i < m_nSize; ++i)
        data[i] = m_pData[i];
    delete[] m_pData;
    m_pData = data;
    m_nSize = newSize;
    m_nMaxSize = newMax;
}

const CStringW& CUStringArray::GetAt(int32_t index) const
{
    if (index < 0 || index >= m_nSize)
        AfxThrowInvalidArgException();
    return m_pData[index];
}

CStringW& CUStringArray::ElementAt(int32_t index)
{
    if (index < 0 || index >= m_nSize)
        AfxThrowInvalidArgException();
    return m_pData[index];
}

void CUStringArray::SetAt(int32_t index, const wchar_t* text) { ElementAt(index) = text; }

void CUStringArray::SetAtGrow(int32_t index, const wchar_t* text)
{
    if (index < 0)
        AfxThrowInvalidArgException();
    if (index >= m_nSize)
        SetSize(index + 1, -1);
    m_pData[index] = text;
}

int32_t CUStringArray::Add(const wchar_t* text)
{
    const int32_t index = m_nSize;
    SetAtGrow(index, text);
    return index;
}

void CUStringArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nSize));
        for (int32_t i = 0; i < m_nSize; ++i)
            ar << m_pData[i];
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    // Every stored string takes at least one byte: a larger count cannot be real.
    if (count > 0x7FFFFFFF || count > ar.GetRemainingBytes())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    // Loading replaces the contents: every slot is overwritten in place, and a count of 0 frees
    // the block.
    SetSize(static_cast<int32_t>(count), -1);
    for (int32_t i = 0; i < m_nSize; ++i)
        ar >> m_pData[i];
}
