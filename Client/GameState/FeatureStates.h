#pragma once
// The feature states of the game state, one member per feature. A feature adds its state with a
// file pair of its own (a class derived from CFeatureState) and one member below, constructed with
// the owner (`CPartyState m_Party{*this};`): the member registers itself, and ClearAll clears it
// with the others in member order. No other state and no caller of ClearAll changes.
#include "Client/GameState/Category16State.h"
#include "Client/GameState/Category20State.h"
#include "Client/GameState/Category30Manager.h"
#include "Client/GameState/Category30Session.h"
#include "Client/GameState/Category31State.h"
#include "Client/GameState/Category33State.h"
#include "Client/GameState/Category37State.h"
#include "Client/GameState/Category38State.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/GameState/Dialogs/Category12List.h"
#include "Client/GameState/Dialogs/Category12State.h"
#include "Client/GameState/Dialogs/Category139States.h"
#include "Client/GameState/Dialogs/DeferredNoticeQueue.h"
#include "Client/GameState/FeatureState.h"
#include "Client/GameState/FriendList.h"
#include "Client/GameState/IgnoreList.h"

#include <vector>

class CFeatureStates {
public:
    CFeatureStates() = default;
    CFeatureStates(const CFeatureStates&) = delete;
    CFeatureStates& operator=(const CFeatureStates&) = delete;

    // Clears every registered state in member order.
    void ClearAll();
    // Called by each state's constructor.
    void Register(CFeatureState& state) { m_States.push_back(&state); }
    int GetCount() const { return static_cast<int>(m_States.size()); }

private:
    // Declared before the states, so it exists when they register.
    std::vector<CFeatureState*> m_States;

public:
    // The states in the order the game state clears them.
    CCategory30Session m_Category30Session{*this};
    CCategory33State m_Category33{*this};
    CCategory30Manager m_Category30{*this};
    CCategory16State m_Category16{*this};
    CCategory20State m_Category20{*this};
    CCategory12State m_Category12{*this};
    CCategory12List m_Category12List{*this};
    CCategory139Flags m_Category139Flags{*this};
    CCategory139Values m_Category139Values{*this};
    CDeferredNoticeQueue m_NoticeQueue{*this};
    CFriendList m_FriendList{*this};
    CIgnoreList m_IgnoreList{*this};
    CCategory38State m_Category38{*this};
    CCategory37State m_Category37{*this};
    CClanRelationState m_ClanRelation{*this};
    CCategory31State m_Category31{*this};
};
