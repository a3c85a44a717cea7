/*
 * Lays out one edit box per friend group and turns their texts into a list of renames. Build makes
 * the boxes, and CollectRenames compares each text with the name the friend list source reports at
 * that moment, so Build has to come first. The result stays in the panel until the next
 * collection, and the friend window reads it later to find headers still listed under old names.
 */
#include "Client/UI/Windows/Friend/FriendGroupEditPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Windows/Friend/FriendListSource.h"

#include <cwchar>
#include <new>

namespace {

constexpr int kDuplicateNameText = 862;   // text table 3
constexpr int kNameUnits = 8;

// The tail is zeroed, so the result is terminated even after eight copied units; null text gives
// an empty name.
void CopyCut(wchar_t (&out)[9], const wchar_t* text)
{
    int i = 0;
    for (; text && i < kNameUnits && text[i] != 0; ++i)
        out[i] = text[i];
    for (; i < 9; ++i)
        out[i] = 0;
}

const wchar_t* FieldText(const CUIEditBox* field)
{
    const wchar_t* text = field ? field->GetEditText() : nullptr;
    return text ? text : L"";
}

} // namespace

CFriendGroupEditPanel::CFriendGroupEditPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

bool CFriendGroupEditPanel::Build()
{
    SetSize(CUIPoint(180.0f, 150.0f));
    for (int i = 0; i < kFieldCount; ++i) {
        auto* field = new (std::nothrow) CUIEditBox();
        if (field == nullptr)
            return false;
        AddChild(field);
        if (!field->Create(kNameUnits))
            return false;
        field->SetPosition(CUIPoint(10.0f, 10.0f + 26.0f * static_cast<float>(i)));
        field->SetSize(CUIPoint(160.0f, 20.0f));
        field->Show();
        // Stored last, so a box whose Create failed stays null here and FieldText reads it as
        // empty.
        m_apFields[i] = field;
    }
    return true;
}

// Renames gathered before a clash is found are dropped too, so the caller gets all of them or
// none. Two blank fields also count as a clash.
const std::vector<S_FRIEND_GROUP_RENAME_ENTRY>& CFriendGroupEditPanel::CollectRenames()
{
    m_Renames.clear();
    IFriendListSource& source = GetFriendListSource();
    for (int i = 0; i < kFieldCount; ++i) {
        const wchar_t* text = FieldText(m_apFields[i]);
        for (int j = 0; j < kFieldCount; ++j) {
            if (j == i) {
                wchar_t current[IFriendListSource::kGroupNameUnits] = {};
                source.GetGroupName(i, current);
                wchar_t cut[9];
                CopyCut(cut, current);
                if (std::wcscmp(cut, text) != 0) {
                    S_FRIEND_GROUP_RENAME_ENTRY rename = {};
                    rename.nGroup = i;
                    CopyCut(rename.szOldName, cut);
                    CopyCut(rename.szNewName, text);
                    m_Renames.push_back(rename);
                }
            } else if (std::wcscmp(FieldText(m_apFields[j]), text) == 0) {
                ShowError(GetText3(kDuplicateNameText), 1, false);
                m_Renames.clear();
                return m_Renames;
            }
        }
    }
    return m_Renames;
}
