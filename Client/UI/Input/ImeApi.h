#pragma once
// The narrow door to the system's input method: every call the UI makes on a window's
// input-method context goes through this interface. The real one forwards to imm32; tests
// install a fake that scripts the answers.
#include <cstdint>

class IImeApi {
public:
    virtual ~IImeApi() = default;
    virtual void* CreateContext() = 0;
    virtual bool DestroyContext(void* hImc) = 0;
    // Attaches the context (null: none) and returns the one attached before.
    virtual void* AssociateContext(void* hWnd, void* hImc) = 0;
    // The context attached to the window now (null: none); ReleaseContext hands it back.
    virtual void* GetContext(void* hWnd) = 0;
    virtual void ReleaseContext(void* hWnd, void* hImc) = 0;
    // IGP_PROPERTY of the calling thread's current keyboard layout.
    virtual uint32_t GetLayoutProperty() = 0;
    // The current keyboard layout's language (low word of the layout handle).
    virtual uint16_t GetLayoutLanguage() = 0;
    virtual bool SetOpenStatus(void* hImc, bool bOpen) = 0;
    virtual bool GetOpenStatus(void* hImc) = 0;
    virtual bool GetConversionStatus(void* hImc, uint32_t* pConversion, uint32_t* pSentence) = 0;
    virtual bool SetConversionStatus(void* hImc, uint32_t conversion, uint32_t sentence) = 0;
    // Byte count of the part (or, for GCS_CURSORPOS, the cursor) with a null buffer; a
    // negative answer is an error.
    virtual int32_t GetCompositionString(void* hImc, uint32_t index, void* pBuffer, uint32_t nBytes) = 0;
    // Byte count of candidate list `index`; with a buffer, copies at most nBytes of it.
    virtual uint32_t GetCandidateList(void* hImc, uint32_t index, void* pBuffer, uint32_t nBytes) = 0;
    virtual bool NotifyIme(void* hImc, uint32_t action, uint32_t index, uint32_t value) = 0;
    // Loads imm32 from the system folder and switches the text frame service off for all
    // threads when the library has that call; false when it has not.
    virtual bool DisableTextFrameService() = 0;
};

// The real interface over imm32 (one shared object).
IImeApi& GetSystemImeApi();
