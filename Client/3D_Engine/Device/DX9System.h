#pragma once
// The engine system singleton: the main heap over the caller's block, the engine and allocator
// locks, the performance counter and the debug print.
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Resource.h"

#include <windows.h>

#include <cstdint>

namespace qel2 {

class CDX9CriticalSection;

class CDX9System : public CResource {
public:
    // Returns the singleton with one more reference, creating it over (block, size) when there
    // is none. Null when the block cannot hold the system object and a heap.
    static CDX9System* Create(void* block, uint32_t size);
    static CDX9System* GetInstance() { return s_pInstance; }
    // Room the system object takes at the end of the caller's block. On 32-bit builds the
    // object fits 120 bytes; on 64-bit builds the locks and pointers are wider.
    static uint32_t GetObjectRoom();

    void Destroy() override;

    CDX9CriticalSection* CreateCriticalSection();
    void DestroyCriticalSection(CDX9CriticalSection* cs);

    CSafeMemoryAllocator& GetMainHeap() { return m_MainHeap; }
    void EnterEngineLock() { EnterCriticalSection(&m_EngineLock); }
    void LeaveEngineLock() { LeaveCriticalSection(&m_EngineLock); }
    void EnterAllocatorLock() { EnterCriticalSection(&m_AllocatorLock); }
    void LeaveAllocatorLock() { LeaveCriticalSection(&m_AllocatorLock); }

    bool HasCpuid() const { return m_bHasCpuid != 0; }
    bool HasTimeStampCounter() const { return m_bHasTsc != 0; }
    bool UsesPerformanceCounter() const { return m_bUsePerfCounter != 0; }
    uint64_t GetCounterFrequency() const { return m_nFrequency; }

    // Test hook: forget the performance counter, as on a machine without one.
    void UseMillisecondClock()
    {
        m_bUsePerfCounter = 0;
        m_nFrequency = 1000;
    }

private:
    CDX9System() = default;
    ~CDX9System() override = default;

    static CDX9System* s_pInstance;

    uint8_t m_bHasCpuid = 0;
    uint8_t m_bHasTsc = 0;
    uint8_t m_bUsePerfCounter = 0;
    uint64_t m_nFrequency = 0;
    CSafeMemoryAllocator m_MainHeap;
    CRITICAL_SECTION m_EngineLock;
    CRITICAL_SECTION m_AllocatorLock;
};

// A Win32 critical section as an engine object (used by the sound and effect systems).
class CDX9CriticalSection : public CResource {
public:
    void Destroy() override;
    void Enter() { EnterCriticalSection(&m_Section); }
    void Leave() { LeaveCriticalSection(&m_Section); }

private:
    friend class CDX9System;
    CDX9CriticalSection() = default;
    ~CDX9CriticalSection() override = default;
    CRITICAL_SECTION m_Section;
};

// QueryPerformanceCounter when the system uses it, else clock() in milliseconds.
int64_t GetPerformanceCount();
// Formats into 1024 characters and sends the text to the debugger.
void DebugPrint(const char* format, ...);

} // namespace qel2
