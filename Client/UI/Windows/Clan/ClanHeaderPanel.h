#pragma once
// The clan header panel (type 46): the clan's name, its emblem's texts and the own rank.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUILabel;

class CClanHeaderPanel : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 46;

    CClanHeaderPanel(int32_t classCode, int32_t id);

    void Build();
    // Fills the labels from the own clan; also has the player status refresh its badge image.
    void Fill();

    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetEmblemLabel() const { return m_pEmblem; }
    CUILabel* GetRankLabel() const { return m_pRank; }

private:
    CUILabel* m_pName = nullptr;
    CUILabel* m_pEmblem = nullptr;
    CUILabel* m_pRank = nullptr;
};
