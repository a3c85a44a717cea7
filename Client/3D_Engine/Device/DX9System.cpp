/*
 * Builds the system singleton inside the caller's block, with the object at the end and the main
 * heap over the bytes before it. Locked reference counting, critical-section objects and the
 * performance count all reach it through the instance pointer. Without an instance, counting still
 * works but takes no lock, and time comes from clock().
 */
#include "Client/3D_Engine/Device/DX9System.h"

#include <cpuid.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <new>

namespace qel2 {

CDX9System* CDX9System::s_pInstance = nullptr;

uint32_t CDX9System::GetObjectRoom()
{
    // Rounds up to a multiple of 16: a size of 200 would give 208.
    return static_cast<uint32_t>((sizeof(CDX9System) + 15) & ~static_cast<size_t>(15));
}

CDX9System* CDX9System::Create(void* block, uint32_t size)
{
    if (s_pInstance) {
        s_pInstance->AddRef();
        return s_pInstance;
    }
    const uint32_t room = GetObjectRoom();
    if (!block || size <= 120 || size <= room + 32)
        return nullptr;
    // Rounding down keeps the object 16-byte aligned and moves it away from the block's end, so it
    // still fits.
    uintptr_t place = (reinterpret_cast<uintptr_t>(block) + size - room) & ~static_cast<uintptr_t>(15);
    if (place < reinterpret_cast<uintptr_t>(block))
        return nullptr;
    auto* sys = new (reinterpret_cast<void*>(place)) CDX9System();
    s_pInstance = sys;
    sys->m_nRefCount = 1;
    InitializeCriticalSection(&sys->m_EngineLock);
    InitializeCriticalSection(&sys->m_AllocatorLock);

    // The compiler's helper checks that CPUID exists before it executes function 1.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        sys->m_bHasCpuid = 1;
        // Bit 4 of EDX from CPUID function 1 reports the time stamp counter.
        sys->m_bHasTsc = (edx & (1u << 4)) ? 1 : 0;
    }
    LARGE_INTEGER freq;
    if (sys->m_bHasTsc && QueryPerformanceFrequency(&freq) && freq.QuadPart > 0) {
        sys->m_bUsePerfCounter = 1;
        sys->m_nFrequency = static_cast<uint64_t>(freq.QuadPart);
    } else {
        sys->m_bUsePerfCounter = 0;
        // clock() counts milliseconds on Windows, so 1000 ticks make a second.
        sys->m_nFrequency = 1000;
    }
    const uint32_t heapBytes = static_cast<uint32_t>(place - reinterpret_cast<uintptr_t>(block));
    if (!sys->m_MainHeap.Init(block, heapBytes, kPoolAlignShift, kPoolMinClassShift, kPoolBucketCount)) {
        // Destroy also clears the instance pointer, so a later Create can start afresh.
        sys->Destroy();
        return nullptr;
    }
    return sys;
}

void CDX9System::Destroy()
{
    m_MainHeap.Reset();
    DeleteCriticalSection(&m_EngineLock);
    DeleteCriticalSection(&m_AllocatorLock);
    CDX9System* self = this;
    // Only the destructor runs, because the memory belongs to the caller's block.
    self->~CDX9System();
    if (s_pInstance == self)
        s_pInstance = nullptr;
}

CDX9CriticalSection* CDX9System::CreateCriticalSection()
{
    void* mem = m_MainHeap.AllocZeroed(sizeof(CDX9CriticalSection));
    if (!mem)
        return nullptr;
    auto* cs = new (mem) CDX9CriticalSection();
    InitializeCriticalSection(&cs->m_Section);
    cs->SetRefCount(1);
    return cs;
}

void CDX9System::DestroyCriticalSection(CDX9CriticalSection* cs)
{
    if (!cs)
        return;
    DeleteCriticalSection(&cs->m_Section);
    cs->~CDX9CriticalSection();
    m_MainHeap.Free(cs);
}

void CDX9CriticalSection::Destroy()
{
    if (CDX9System* sys = CDX9System::GetInstance())
        sys->DestroyCriticalSection(this);
}

int32_t CResource::AddRefLocked()
{
    CDX9System* sys = CDX9System::GetInstance();
    if (sys)
        sys->EnterEngineLock();
    const int32_t n = ++m_nRefCount;
    if (sys)
        sys->LeaveEngineLock();
    return n;
}

int32_t CResource::ReleaseLocked()
{
    CDX9System* sys = CDX9System::GetInstance();
    // The system itself may be the object released: its lock is gone after its Destroy.
    const bool isSystem = (static_cast<CResource*>(sys) == this);
    if (sys)
        sys->EnterEngineLock();
    const int32_t n = --m_nRefCount;
    // Destroy deletes the engine lock, so the lock must be left first and not touched afterwards.
    if (n == 0 && isSystem) {
        sys->LeaveEngineLock();
        Destroy();
        return 0;
    }
    // Other objects are destroyed with the lock held. A critical section can be entered again by
    // its owning thread, so a nested ReleaseLocked does not deadlock.
    if (n == 0)
        Destroy();
    if (sys)
        sys->LeaveEngineLock();
    return n;
}

int64_t GetPerformanceCount()
{
    CDX9System* sys = CDX9System::GetInstance();
    if (sys && sys->UsesPerformanceCounter()) {
        LARGE_INTEGER c;
        QueryPerformanceCounter(&c);
        return c.QuadPart;
    }
    return static_cast<int64_t>(static_cast<long>(clock()));
}

void DebugPrint(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = '\0';
    OutputDebugStringA(buffer);
}

} // namespace qel2
