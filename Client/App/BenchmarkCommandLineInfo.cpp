#include "Client/App/BenchmarkCommandLineInfo.h"

#include "Client/Data/Formats/TableCipher.h"
#include "Shared/StandIn/StandIn.h"

#include <cwchar>
#include <new>
#include <vector>

namespace {

// Largest decoded hand-over we accept; the token is a short text.
constexpr int kMaxHandOverBytes = 64 * 1024;

} // namespace

CBenchmarkCommandLineInfo::CBenchmarkCommandLineInfo(IHandOverDecoder* decoder) : m_pDecoder(decoder) {}

void CBenchmarkCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag && pszParam && (pszParam[0] == L'a' || pszParam[0] == L'A') && pszParam[1] == L':') {
        ParseHandOver(pszParam + 2);
        return;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

void CBenchmarkCommandLineInfo::ParseHandOver(const wchar_t* token)
{
    m_strHandOver.clear();
    if (!m_pDecoder) {
        CALYXO_STAND_IN("command line: no hand-over decoder (the maker's DLL is not provided), the token is ignored");
        return;
    }
    const size_t length = std::wcslen(token);
    if (length > static_cast<size_t>(kMaxHandOverBytes) * 4)
        return;
    const int size = m_pDecoder->DecodedSize(static_cast<int>(length));
    if (size <= 0 || size > kMaxHandOverBytes)
        return;
    try {
        std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
        if (m_pDecoder->Decode(token, bytes.data(), size) <= 0)
            return;
        // One more byte than the capacity so the opened text always ends with a terminator.
        std::vector<uint8_t> text(static_cast<size_t>(size) + 1, 0);
        uint32_t opened = static_cast<uint32_t>(size);
        if (TableCipherOpen(bytes.data(), bytes.size(), text.data(), opened))
            m_strHandOver.assign(reinterpret_cast<const char*>(text.data()));
    } catch (const std::bad_alloc&) {
        // Out of memory: the hand-over is dropped quietly.
    }
}
