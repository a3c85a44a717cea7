// The input-method interface over the system's imm32.
#include "Client/UI/Input/ImeApi.h"

#include <windows.h>
#include <imm.h>

#include <string>

namespace {

HIMC AsImc(void* h) { return static_cast<HIMC>(h); }
HWND AsWnd(void* h) { return static_cast<HWND>(h); }

class CSystemImeApi final : public IImeApi {
public:
    // The caller owns the new context and ends it with DestroyContext. A context from GetContext
    // is only borrowed and goes back through ReleaseContext.
    void* CreateContext() override { return ImmCreateContext(); }
    bool DestroyContext(void* hImc) override { return ImmDestroyContext(AsImc(hImc)) != FALSE; }
    void* AssociateContext(void* hWnd, void* hImc) override { return ImmAssociateContext(AsWnd(hWnd), AsImc(hImc)); }
    void* GetContext(void* hWnd) override { return ImmGetContext(AsWnd(hWnd)); }
    void ReleaseContext(void* hWnd, void* hImc) override { ImmReleaseContext(AsWnd(hWnd), AsImc(hImc)); }
    uint32_t GetLayoutProperty() override { return ImmGetProperty(GetKeyboardLayout(0), IGP_PROPERTY); }
    uint16_t GetLayoutLanguage() override
    {
        // A layout handle carries the language identifier in its low word, so 0x04110411 gives
        // 0x0411.
        return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF);
    }
    bool SetOpenStatus(void* hImc, bool bOpen) override { return ImmSetOpenStatus(AsImc(hImc), bOpen ? TRUE : FALSE) != FALSE; }
    bool GetOpenStatus(void* hImc) override { return ImmGetOpenStatus(AsImc(hImc)) != FALSE; }
    bool GetConversionStatus(void* hImc, uint32_t* pConversion, uint32_t* pSentence) override
    {
        // Local DWORDs receive the answer, so the caller's two values stay untouched when the call
        // fails.
        DWORD conversion = 0, sentence = 0;
        if (!ImmGetConversionStatus(AsImc(hImc), &conversion, &sentence))
            return false;
        *pConversion = conversion;
        *pSentence = sentence;
        return true;
    }
    bool SetConversionStatus(void* hImc, uint32_t conversion, uint32_t sentence) override
    {
        return ImmSetConversionStatus(AsImc(hImc), conversion, sentence) != FALSE;
    }
    int32_t GetCompositionString(void* hImc, uint32_t index, void* pBuffer, uint32_t nBytes) override
    {
        // The count is in bytes, not characters, even though the text is UTF-16; the signed cast
        // keeps error codes negative.
        return static_cast<int32_t>(ImmGetCompositionStringW(AsImc(hImc), index, pBuffer, nBytes));
    }
    uint32_t GetCandidateList(void* hImc, uint32_t index, void* pBuffer, uint32_t nBytes) override
    {
        return ImmGetCandidateListW(AsImc(hImc), index, static_cast<CANDIDATELIST*>(pBuffer), nBytes);
    }
    bool NotifyIme(void* hImc, uint32_t action, uint32_t index, uint32_t value) override
    {
        return ImmNotifyIME(AsImc(hImc), action, index, value) != FALSE;
    }
    bool DisableTextFrameService() override
    {
        wchar_t folder[MAX_PATH] = {};
        const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
        // On success the length excludes the terminator. A buffer that is too small yields the
        // needed size instead, so a value of MAX_PATH or more means folder holds no usable path.
        if (n == 0 || n >= MAX_PATH)
            return false;
        // The full path keeps the library search order from choosing another imm32.dll.
        const std::wstring path = std::wstring(folder, n) + L"\\imm32.dll";
        HMODULE module = LoadLibraryW(path.c_str());
        if (module == nullptr)
            return false;
        using DisableFn = BOOL(WINAPI*)(DWORD);
        // Looking the function up at run time lets the program start on a system whose imm32 does
        // not export it.
        auto fn = reinterpret_cast<DisableFn>(reinterpret_cast<void*>(GetProcAddress(module, "ImmDisableTextFrameService")));
        // The value -1 in place of a thread id covers all threads of the process.
        if (fn != nullptr)
            fn(static_cast<DWORD>(-1));
        // This gives back only the reference taken by LoadLibraryW. Afterwards fn is compared with
        // null but no longer called.
        FreeLibrary(module);
        return fn != nullptr;
    }
};

} // namespace

IImeApi& GetSystemImeApi()
{
    // Built on the first call and shared by later ones; it has no data members, so callers share
    // no state through it.
    static CSystemImeApi s_Api;
    return s_Api;
}
