/*
 * Ties one window to the system's input method through IImeApi. Init makes a context of its own
 * and leaves the window with none attached; Enable and SetFocusState attach or detach that
 * context, and Shutdown puts back the one the window had before. HandleMessage copies composition
 * parts and the candidate list into members, so the getters work on these copies and not on the
 * live context. The window and context handles double as the "ready" state: while they are null,
 * calls do nothing or report false.
 */
#include "Client/UI/Input/UIIme.h"

#include <algorithm>
#include <cstring>

CUIIme g_UIIme;

namespace {

// Both tests rely on the enum order: four strings, then four clause lists, then the attributes.
bool IsStringPart(int part) { return part <= UI_IME_RESULT_READ_STR; }
bool IsClausePart(int part) { return part >= UI_IME_COMP_CLAUSE && part <= UI_IME_RESULT_READ_CLAUSE; }

// The copy avoids an unaligned read; the caller makes sure that four bytes exist at this position.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

} // namespace

void CUIIme::Init(void* hWnd)
{
    if (hWnd == nullptr)
        return;
    IImeApi& api = Api();
    m_hWnd = hWnd;
    m_hOwnContext = api.CreateContext();
    // Associating null detaches the window's context; the handle returned is kept for Shutdown.
    m_hDefaultContext = api.AssociateContext(hWnd, nullptr);
    m_uProperty = api.GetLayoutProperty();
    api.DisableTextFrameService();
    if (m_hOwnContext != nullptr) {
        api.SetOpenStatus(m_hOwnContext, true);
        // Reads the context's sentence mode first, so that the next call changes the conversion
        // mode and passes the sentence mode back as it was.
        RefreshConversionStatus();
        SetConversionStatus(kStartConversion, m_uSentence);
    }
}

void CUIIme::Shutdown()
{
    if (m_hWnd != nullptr) {
        IImeApi& api = Api();
        // The old context goes back on the window before ours is destroyed, so the window is not
        // left holding a dead handle.
        api.AssociateContext(m_hWnd, m_hDefaultContext);
        if (m_hOwnContext != nullptr)
            api.DestroyContext(m_hOwnContext);
    }
    m_hWnd = nullptr;
    m_hOwnContext = nullptr;
    m_hDefaultContext = nullptr;
    m_uProperty = 0;
    m_nComposing = 0;
    m_Candidates.clear();
    ClearComposition();
    m_uConversion = 0;
    m_uSentence = 0;
}

void CUIIme::Enable(bool bEnable)
{
    if (m_hWnd == nullptr)
        return;
    IImeApi& api = Api();
    if (bEnable) {
        api.AssociateContext(m_hWnd, m_hOwnContext);
        m_uProperty = api.GetLayoutProperty();
    } else {
        // Drops unfinished text while our context is still attached; otherwise it could wait there
        // for the next Enable.
        CancelComposition();
        api.AssociateContext(m_hWnd, nullptr);
        m_uProperty = 0;
    }
}

void CUIIme::SetFocusState(bool bFocus)
{
    if (m_hWnd == nullptr)
        return;
    // Asks the system for the real state, so repeated calls with the same focus neither attach
    // again nor cancel a composition.
    if (HasContext() != bFocus)
        Enable(bFocus);
}

bool CUIIme::HasContext()
{
    if (m_hWnd == nullptr)
        return false;
    IImeApi& api = Api();
    void* hImc = api.GetContext(m_hWnd);
    if (hImc == nullptr)
        return false;
    // A context that was got must be released, even though only its existence matters here.
    api.ReleaseContext(m_hWnd, hImc);
    return true;
}

bool CUIIme::IsOpen()
{
    return m_hOwnContext != nullptr && Api().GetOpenStatus(m_hOwnContext);
}

bool CUIIme::Notify(uint32_t action, uint32_t index, uint32_t value)
{
    return m_hOwnContext != nullptr && Api().NotifyIme(m_hOwnContext, action, index, value);
}

void CUIIme::RefreshConversionStatus()
{
    uint32_t conversion = 0, sentence = 0;
    // A failed query leaves the last known modes in place.
    if (m_hOwnContext != nullptr && Api().GetConversionStatus(m_hOwnContext, &conversion, &sentence)) {
        m_uConversion = conversion;
        m_uSentence = sentence;
    }
}

void CUIIme::GetConversionStatus(uint32_t* pConversion, uint32_t* pSentence) const
{
    if (pConversion != nullptr)
        *pConversion = m_uConversion;
    if (pSentence != nullptr)
        *pSentence = m_uSentence;
}

void CUIIme::SetConversionStatus(uint32_t conversion, uint32_t sentence)
{
    if (m_hOwnContext != nullptr && Api().SetConversionStatus(m_hOwnContext, conversion, sentence)) {
        m_uConversion = conversion;
        m_uSentence = sentence;
    }
}

const std::vector<uint8_t>* CUIIme::GetCandidateBuffer() const
{
    // More than 27 bytes means the header and at least one 4-byte text offset.
    return m_Candidates.size() > kCandidateHeaderBytes + 3 ? &m_Candidates : nullptr;
}

bool CUIIme::GetCandidates(S_UI_IME_CANDIDATES& out) const
{
    out = S_UI_IME_CANDIDATES{};
    const std::vector<uint8_t>* buffer = GetCandidateBuffer();
    return buffer != nullptr && ParseCandidates(*buffer, out);
}

// After the header comes one 4-byte offset per candidate, counted from the start of the list, then
// the zero-ended texts. With 40 bytes and two candidates, the offsets sit at 24 and 28 and may
// point to one-character texts at 32 and 36. A buffer shorter than the header gives false; damaged
// entries are merely left out, so aTexts can be shorter than uCount and later texts then move up.
bool CUIIme::ParseCandidates(const std::vector<uint8_t>& buffer, S_UI_IME_CANDIDATES& out)
{
    out = S_UI_IME_CANDIDATES{};
    if (buffer.size() < kCandidateHeaderBytes)
        return false;
    // Only the bytes both the list and the read vouch for.
    const uint64_t size = std::min<uint64_t>(ReadU32(buffer, 0), buffer.size());
    out.uCount = ReadU32(buffer, 8);
    out.uSelection = ReadU32(buffer, 12);
    out.uPageStart = ReadU32(buffer, 16);
    out.uPageSize = ReadU32(buffer, 20);
    // 64-bit sums keep a huge count from wrapping the slot position; the size check then ends the
    // loop.
    for (uint64_t i = 0; i < out.uCount; ++i) {
        const uint64_t slot = kCandidateHeaderBytes + 4 * i;
        if (slot + 4 > size)
            break;
        const uint64_t offset = ReadU32(buffer, static_cast<size_t>(slot));
        if (offset >= size)
            continue;
        std::wstring text;
        bool bEnded = false;
        for (uint64_t at = offset; at + 2 <= size; at += 2) {
            uint16_t unit = 0;
            std::memcpy(&unit, buffer.data() + at, 2);
            if (unit == 0) {
                bEnded = true;
                break;
            }
            text.push_back(static_cast<wchar_t>(unit));
        }
        // Text that reaches the end without a zero unit is incomplete and is dropped.
        if (bEnded)
            out.aTexts.push_back(std::move(text));
    }
    return true;
}

void CUIIme::ClearComposition()
{
    for (auto& part : m_Composition.aParts)
        part.clear();
    m_Composition.nCursor = -1;
}

// Parts whose bit is not set are emptied too, so the copies describe the latest message only.
void CUIIme::ReadComposition(uint32_t bits)
{
    IImeApi& api = Api();
    void* hImc = api.GetContext(m_hWnd);
    for (int part = 0; part < UI_IME_PART_COUNT; ++part) {
        std::vector<uint8_t>& bytes = m_Composition.aParts[part];
        bytes.clear();
        if (!(bits & kImePartBits[part]) || hImc == nullptr)
            continue;
        // The null buffer asks for the size in bytes; a negative result is an error.
        const int32_t size = api.GetCompositionString(hImc, kImePartBits[part], nullptr, 0);
        if (size < 0 || (size == 0 && !IsStringPart(part)))
            continue;
        // Strings get two extra zero bytes as a terminator, so a reported but empty string has
        // size 2, while one not reported has size 0.
        const uint32_t extra = IsStringPart(part) ? 2 : 0;
        bytes.assign(static_cast<size_t>(size) + extra, 0);
        const int32_t got = api.GetCompositionString(hImc, kImePartBits[part], bytes.data(), static_cast<uint32_t>(size));
        if (got < 0) {
            bytes.clear();
            continue;
        }
        // The second call may return less than the first announced. For clauses the rest is also
        // cut to whole offsets: 10 bytes become 8.
        size_t kept = static_cast<size_t>(got < size ? got : size);
        if (IsClausePart(part))
            kept &= ~static_cast<size_t>(3);  // whole offsets only
        bytes.resize(kept + extra, 0);
        if (!IsStringPart(part) && kept == 0)
            bytes.clear();
    }
    // For the cursor the return value is the position itself, not a size.
    m_Composition.nCursor = hImc != nullptr ? api.GetCompositionString(hImc, kCursorPos, nullptr, 0) : -1;
    if (hImc != nullptr)
        api.ReleaseContext(m_hWnd, hImc);
}

void CUIIme::ReadCandidates()
{
    // Cleared first, so a failed read leaves no old list behind.
    m_Candidates.clear();
    IImeApi& api = Api();
    void* hImc = api.GetContext(m_hWnd);
    if (hImc == nullptr)
        return;
    const uint32_t size = api.GetCandidateList(hImc, 0, nullptr, 0);
    if (size >= kCandidateHeaderBytes) {
        m_Candidates.assign(size, 0);
        const uint32_t got = api.GetCandidateList(hImc, 0, m_Candidates.data(), size);
        if (got < kCandidateHeaderBytes)
            m_Candidates.clear();
        else
            m_Candidates.resize(std::min(got, size));
    }
    api.ReleaseContext(m_hWnd, hImc);
}

int CUIIme::HandleMessage(unsigned message, uintptr_t wParam, intptr_t& lParam)
{
    if (m_hWnd == nullptr)
        return 1;
    switch (message) {
    case kMsgInputLangChange:
        m_uProperty = Api().GetLayoutProperty();
        return 0;
    case kMsgStartComposition:
        m_nComposing = 1;
        return 0;
    case kMsgEndComposition:
        m_nComposing = 0;
        // This also empties the result strings, so they have to be taken before the end message
        // arrives.
        ClearComposition();
        return 0;
    case kMsgComposition:
        // lParam carries the same bits as kImePartBits and says which parts to read.
        ReadComposition(static_cast<uint32_t>(lParam));
        return 0;
    case kMsgSetContext:
        // The system draws neither the composition window nor candidate windows.
        lParam &= 0x3FFFFFF0;
        // lParam is a reference, so the window's own handling runs with the reduced flags.
        return 1;
    case kMsgNotify:
        if (wParam == kNotifyOpenCandidate || wParam == kNotifyChangeCandidate) {
            ReadCandidates();
            return 0;
        }
        if (wParam == kNotifyCloseCandidate) {
            m_Candidates.clear();
            return 0;
        }
        return 1;
    case kMsgImeChar:
        // Counted as handled, so finished text comes through the result part and not a second time
        // as characters.
        return 0;
    default:
        return 1;
    }
}
