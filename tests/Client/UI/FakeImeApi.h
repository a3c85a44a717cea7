#pragma once
// A scripted input method for tests: composition parts and a candidate list as plain bytes,
// the window's attached context, and a log of the notifications sent to it.
#include "Client/UI/Input/ImeApi.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

class CFakeImeApi : public IImeApi {
public:
    struct S_NOTIFY {
        uint32_t action, index, value;
    };

    void* ownContext = reinterpret_cast<void*>(0x100);
    void* defaultContext = reinterpret_cast<void*>(0x200);
    void* attached = defaultContext;
    bool destroyed = false;
    bool open = true;
    uint32_t property = 0x10000;
    uint16_t language = 0x0411;
    uint32_t conversion = 0, sentence = 8;
    bool conversionFails = false;
    bool textFrameCalled = false;
    int32_t cursor = 0;
    std::map<uint32_t, std::vector<uint8_t>> parts;  // by composition-string bit
    std::map<uint32_t, int32_t> errors;              // bit -> error answer
    std::vector<uint8_t> candidates;
    std::vector<S_NOTIFY> notified;

    static std::vector<uint8_t> Utf16(const std::wstring& text)
    {
        std::vector<uint8_t> bytes;
        for (wchar_t c : text) {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
        }
        return bytes;
    }
    static std::vector<uint8_t> Words(const std::vector<uint32_t>& values)
    {
        std::vector<uint8_t> bytes(values.size() * 4);
        if (!values.empty())
            std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }

    void* CreateContext() override { return ownContext; }
    bool DestroyContext(void* hImc) override { destroyed = hImc == ownContext; return true; }
    void* AssociateContext(void*, void* hImc) override
    {
        void* before = attached;
        attached = hImc;
        return before;
    }
    void* GetContext(void*) override { return attached; }
    void ReleaseContext(void*, void*) override {}
    uint32_t GetLayoutProperty() override { return property; }
    uint16_t GetLayoutLanguage() override { return language; }
    bool SetOpenStatus(void*, bool bOpen) override { open = bOpen; return true; }
    bool GetOpenStatus(void*) override { return open; }
    bool GetConversionStatus(void*, uint32_t* pConversion, uint32_t* pSentence) override
    {
        if (conversionFails)
            return false;
        *pConversion = conversion;
        *pSentence = sentence;
        return true;
    }
    bool SetConversionStatus(void*, uint32_t c, uint32_t s) override
    {
        if (conversionFails)
            return false;
        conversion = c;
        sentence = s;
        return true;
    }
    int32_t GetCompositionString(void*, uint32_t index, void* pBuffer, uint32_t nBytes) override
    {
        if (index == 0x80)
            return cursor;
        if (errors.count(index))
            return errors[index];
        const std::vector<uint8_t>& bytes = parts[index];
        if (pBuffer == nullptr)
            return static_cast<int32_t>(bytes.size());
        const uint32_t n = std::min<uint32_t>(nBytes, static_cast<uint32_t>(bytes.size()));
        if (n > 0)
            std::memcpy(pBuffer, bytes.data(), n);
        return static_cast<int32_t>(n);
    }
    uint32_t GetCandidateList(void*, uint32_t, void* pBuffer, uint32_t nBytes) override
    {
        if (pBuffer == nullptr)
            return static_cast<uint32_t>(candidates.size());
        const uint32_t n = std::min<uint32_t>(nBytes, static_cast<uint32_t>(candidates.size()));
        if (n > 0)
            std::memcpy(pBuffer, candidates.data(), n);
        return n;
    }
    bool NotifyIme(void*, uint32_t action, uint32_t index, uint32_t value) override
    {
        notified.push_back({action, index, value});
        return true;
    }
    bool DisableTextFrameService() override { textFrameCalled = true; return true; }

    // A candidate list as the system lays it out: header, offsets, zero-ended texts.
    static std::vector<uint8_t> CandidateList(const std::vector<std::wstring>& texts, uint32_t selection, uint32_t pageSize)
    {
        const uint32_t header = 24 + 4 * static_cast<uint32_t>(texts.size());
        std::vector<uint32_t> offsets;
        std::vector<uint8_t> body;
        for (const std::wstring& text : texts) {
            offsets.push_back(header + static_cast<uint32_t>(body.size()));
            std::vector<uint8_t> units = Utf16(text);
            body.insert(body.end(), units.begin(), units.end());
            body.push_back(0);
            body.push_back(0);
        }
        const uint32_t size = header + static_cast<uint32_t>(body.size());
        std::vector<uint32_t> words = {size, 1, static_cast<uint32_t>(texts.size()), selection, 0, pageSize};
        words.insert(words.end(), offsets.begin(), offsets.end());
        std::vector<uint8_t> bytes = Words(words);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }
};
