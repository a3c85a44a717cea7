#include "Client/UI/Input/KeyBindingText.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Input/KeyBindings.h"

namespace {

constexpr int kKeyNameList = 273;
constexpr uint32_t kLastNamedKeyCode = 144;
constexpr int kModifierTexts[3] = {509, 510, 511};

} // namespace

bool BuildKeyBindingText(int action, std::wstring& text)
{
    const uint32_t word = g_KeyBindings.GetKey(action);
    // Each key is (code << 8) | modifiers; the first key unless its code is 0, then the second,
    // as GetKey gives the action's keys, so that every label of the same action agrees.
    uint32_t key = word & 0xFFFFu;
    if ((key >> 8) == 0)
        key = word >> 16;
    const uint32_t code = key >> 8;
    const uint32_t mods = key & 0xFFu;
    if (code == 0 || code > kLastNamedKeyCode)
        return false;
    text.clear();
    for (int bit = 0; bit < 3; ++bit)
        if (mods & (1u << bit))
            if (const wchar_t* modifier = GetText3(kModifierTexts[bit]))
                text += modifier;
    if (code < GetTextParam1(kKeyNameList))
        if (const wchar_t* name = GetListText1(kKeyNameList, static_cast<int>(code)))
            text += name;
    return true;
}
