#pragma once
// Shared pieces of the menu tests: text tables with recognisable texts and lists, a task node
// that records what is sent to its (class code, id), and a root element under the task tree.
#include "Client/Data/TextTables.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskNode.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/UIServices.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"
#include "../UIElementTestSupport.h"

#include <string>
#include <vector>

// Receives what is sent to (class code, id) while it lives.
class CTaskProbe : public CTaskNode {
public:
    explicit CTaskProbe(S_TASK_ADDRESS address) : CTaskNode(address) { g_RootTask.Register(this); }
    ~CTaskProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        if (onMessage)
            onMessage(msg);
        return 1;
    }
    int Count(int32_t subId) const
    {
        int n = 0;
        for (const S_TASK_MESSAGE& m : received)
            n += m.nSubId == subId ? 1 : 0;
        return n;
    }
    std::vector<S_TASK_MESSAGE> received;
    void (*onMessage)(const S_TASK_MESSAGE&) = nullptr;
};

// Text n of table t reads "t<t>:<n>" (with " %d" for the formatted ones); lists are runs of
// strings behind one entry whose parameter is the count.
struct S_TEST_LIST {
    int entry;
    std::vector<std::u16string> strings;
};

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline bool LoadTestTable(int table, int entries, const std::vector<int>& formatted,
                          const std::vector<S_TEST_LIST>& lists = {},
                          const std::vector<std::pair<int, std::u16string>>& texts = {})
{
    tools::TextTableSpec spec;
    spec.entries.resize(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        bool fmt = false;
        for (int f : formatted)
            fmt = fmt || f == i;
        spec.strings.push_back(U16("t" + std::to_string(table) + ":" + std::to_string(i) + (fmt ? " %d" : "")));
        spec.entries[static_cast<size_t>(i)].stringNumber = static_cast<uint16_t>(i);
    }
    // Texts the test words itself replace the generated ones.
    for (const auto& text : texts)
        spec.strings[static_cast<size_t>(text.first)] = text.second;
    for (const S_TEST_LIST& list : lists) {
        spec.entries[static_cast<size_t>(list.entry)].stringNumber = static_cast<uint16_t>(spec.strings.size());
        spec.entries[static_cast<size_t>(list.entry)].param = static_cast<uint16_t>(list.strings.size());
        for (const std::u16string& s : list.strings)
            spec.strings.push_back(s);
    }
    const tools::TextTableSpec stamped = tools::MakeTextTableSpec(table, {});
    for (int k = 0; k < 4; ++k)
        spec.stamp[k] = stamped.stamp[k];
    return LoadTextTableImage(table, tools::WriteTextTable(spec));
}

// The message box children of a window (ids with the box bit), newest last.
inline std::vector<CUIMessageBox*> MessageBoxesOf(CTaskNode* window)
{
    std::vector<CUIMessageBox*> boxes;
    for (int i = 0; i < window->GetChildCount(); ++i)
        if (CUIMessageBox* box = dynamic_cast<CUIMessageBox*>(window->GetChildAt(i)))
            if (!box->IsOwnHidden())
                boxes.push_back(box);
    return boxes;
}

inline std::wstring BoxText(const CUIMessageBox* box)
{
    const wchar_t* text = box != nullptr ? box->GetDescription().pszText : nullptr;
    return text != nullptr ? text : L"";
}
