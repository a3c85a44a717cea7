#pragma once
// Shared pieces of the player-status and target controller tests: text tables whose text n reads
// "t<table>:<n>" with the format fields a test asks for, a fake services object that records the
// system messages, and controls registered under binding ids.
#include "Client/Data/TextTables.h"
#include "Client/UI/UIController.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"
#include "../UIElementTestSupport.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

inline std::u16string ToU16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Text n of the table is "t<table>:<n>" followed by the format given for n.
inline bool LoadFormattedTable(int table, int entries, const std::map<int, std::string>& formats)
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < entries; ++i) {
        auto it = formats.find(i);
        texts.push_back(ToU16("t" + std::to_string(table) + ":" + std::to_string(i) + (it != formats.end() ? it->second : "")));
    }
    return LoadTextTableImage(table, tools::WriteTextTable(tools::MakeTextTableSpec(table, texts)));
}

class CMessageServices : public CTestServices {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        messages.emplace_back(kind, text != nullptr ? text : L"");
        return 1;
    }
    std::vector<std::pair<int, std::wstring>> messages;
};

// Owns controls registered under binding ids and takes them out of the registry again.
class CBoundControls {
public:
    ~CBoundControls() { Clear(); }
    template <class T>
    T* Bind(int32_t bindingId, T* control)
    {
        g_UIControllerManager.Bind(bindingId, control);
        m_Controls.push_back(control);
        return control;
    }
    void Clear()
    {
        for (CUIElement* c : m_Controls) {
            g_UIControllerManager.GetRegistry().RemoveControl(c);
            delete c;
        }
        m_Controls.clear();
    }

private:
    std::vector<CUIElement*> m_Controls;
};
