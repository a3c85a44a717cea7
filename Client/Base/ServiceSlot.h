#pragma once
// The one installed implementation of a service interface that other areas query, with a
// fallback that answers as if the neighbour had nothing (no world, no device). The program
// installs the real implementation at game set-up; tests install fakes the same way.
// Constant-initialised, so it can be asked during static construction.
template <class T>
class CServiceSlot {
public:
    constexpr explicit CServiceSlot(T& fallback) : m_pFallback(&fallback), m_pCurrent(&fallback) {}

    T& Get() const { return *m_pCurrent; }

    // Installs p (null puts the fallback back) and returns what was installed before, null for
    // the fallback, so a caller can restore it.
    T* Install(T* p)
    {
        T* pOld = m_pCurrent == m_pFallback ? nullptr : m_pCurrent;
        m_pCurrent = p != nullptr ? p : m_pFallback;
        return pOld;
    }

private:
    T* m_pFallback;
    T* m_pCurrent;
};
