#pragma once
// The benchmark's command line: MFC's standard parsing plus the optional hand-over switch
// "-a:<token>" (or "/a:"), decoded by the maker's library into bytes and opened with the
// table cipher. Nothing reads the hand-over text after start-up.
#include "Platform/MFC/Afx.h"

#include <cstdint>
#include <string>

// The two operations of the maker's library the hand-over needs.
class IHandOverDecoder {
public:
    virtual ~IHandOverDecoder() = default;
    // Bytes needed for a token text of textLength characters.
    virtual int DecodedSize(int textLength) = 0;
    // Decodes the token into size bytes; above 0 on success.
    virtual int Decode(const wchar_t* text, uint8_t* out, int size) = 0;
};

class CBenchmarkCommandLineInfo : public CCommandLineInfo {
public:
    explicit CBenchmarkCommandLineInfo(IHandOverDecoder* decoder = nullptr);
    void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override;

    const std::string& GetHandOverText() const { return m_strHandOver; }

private:
    void ParseHandOver(const wchar_t* token);

    IHandOverDecoder* m_pDecoder;
    std::string m_strHandOver;
};
