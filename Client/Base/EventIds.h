#pragma once
// The event keys of the event bus: every (group, event) pair that code fires or subscribes to is
// named here once, by group. A group whose events are numbered after something else (a notice id,
// a chat line kind) has a named group and its fixed members below it. scripts/check-addresses.py
// keeps literal keys out of the rest of the tree.
#include <cstdint>

struct S_EVENT_ID {
    uint32_t nGroup;
    uint32_t nEvent;
};

constexpr bool operator==(const S_EVENT_ID& a, const S_EVENT_ID& b)
{
    return a.nGroup == b.nGroup && a.nEvent == b.nEvent;
}

constexpr bool operator!=(const S_EVENT_ID& a, const S_EVENT_ID& b)
{
    return !(a == b);
}

// The game state's login flow resumes its stored step once the connection is closed.
constexpr S_EVENT_ID kEventConnectionClosed{1, 2};

// ---------------------------------------------------------------- groups 2 to 6: the login flow
// The main-menu panel fires these; the game state is subscribed and starts a state on each.

constexpr S_EVENT_ID kEventLoginConnect{2, 2};       // start button: connect for the login
constexpr S_EVENT_ID kEventLoginAccount{3, 2};       // account and password entered
constexpr S_EVENT_ID kEventLoginProceed{4, 2};       // the login notice was read
constexpr S_EVENT_ID kEventAgreementAccepted{4, 3};  // the agreement window was accepted
constexpr S_EVENT_ID kEventServerChosen{5, 2};       // a server of the server list was chosen
constexpr S_EVENT_ID kEventCharacterEntersWorld{5, 4}; // the preview's last fade before the world
constexpr S_EVENT_ID kEventWorldChosen{6, 2};        // a world of the world list was chosen

// ---------------------------------------------------------------- group 7: the own player

constexpr uint32_t kEventGroupOwnPlayer = 7;

constexpr S_EVENT_ID kEventOwnModeStarted{7, 3};         // notice 129/35 started mode 4
constexpr S_EVENT_ID kEventOwnModeDelayed{7, 4};         // scheduled 3 seconds after a mode notice
constexpr S_EVENT_ID kEventLeftWorld{7, 11};             // the server sent the own player out
constexpr S_EVENT_ID kEventOwnStateValueCleared{7, 12};  // notice 129/6
constexpr S_EVENT_ID kEventOwnTimerExpired{7, 13};       // the own player's timer B ran out
constexpr S_EVENT_ID kEventWorldTasksShown{7, 14};       // the world entry switched the world's tasks on
constexpr S_EVENT_ID kEventOwnPlayerLeftView{7, 15};     // the own player left the view
constexpr S_EVENT_ID kEventCharacterLeft{7, 16};         // a character left the scene
constexpr S_EVENT_ID kEventOwnLeadershipOn{7, 21};    // the own player leads its party (or left it)
constexpr S_EVENT_ID kEventOwnLeadershipOff{7, 22};   // the own player no longer leads
constexpr S_EVENT_ID kEventOwnDetailChanged{7, 25};      // notice 129/33 on a player character
constexpr S_EVENT_ID kEventReplayPreloaded{7, 27};       // effect command 12 preloaded the replay files
constexpr S_EVENT_ID kEventOwnPlayerPlaced{7, 28};       // the own player stands in the world
constexpr S_EVENT_ID kEventFirstGroupCodeSet{7, 17};     // the own first-group code changed
constexpr S_EVENT_ID kEventFirstGroupCodeValue{7, 18};   // its value changed
constexpr S_EVENT_ID kEventOwnValuesChanged{7, 29};      // notice 129/57
constexpr S_EVENT_ID kEventPlayerTextChanged{7, 30};     // notice 129/58 for a player
constexpr S_EVENT_ID kEventPlayerTextCleared{7, 31};     // notice 129/58 without a player
constexpr S_EVENT_ID kEventOwnValue24Changed{7, 32};     // notice 129/57 set value24
constexpr S_EVENT_ID kEventOwnNotice59{7, 33};           // notice 129/59
constexpr S_EVENT_ID kEventEnvironmentValue{7, 34};      // notice 129/60
constexpr S_EVENT_ID kEventOwnLinkChanged{7, 43};        // notice 129/61
constexpr S_EVENT_ID kEventOwnStateChanged{7, 44};       // the own player's state word changed

// ---------------------------------------------------------------- group 8: chat lines
// The chat handlers fire the kind of the line they filled as the event; event 1 when a line
// could not be filled. The notices below fire a fixed event of their own.

constexpr uint32_t kEventGroupChatLine = 8;

constexpr S_EVENT_ID kEventChatLineRefused{8, 1};
constexpr S_EVENT_ID kEventChatWhisper{8, 4};      // notices 130/3 (sender id) and 130/4 (sender name)
constexpr S_EVENT_ID kEventChatNamedLine{8, 10};   // notice 130/12: a sender's name and id
constexpr S_EVENT_ID kEventChatSystemLine{8, 14};  // notice 130/11, also built from the text queue
constexpr S_EVENT_ID kEventChatWorldLine{8, 16};   // notice 130/14

// ---------------------------------------------------------------- group 12: scene transitions
// The world entry and the preview fire these; the effect-command task is subscribed with a
// fade (and the state its completion starts) for each.

constexpr S_EVENT_ID kEventSceneResumeEntry{12, 2};       // world entry state 2
constexpr S_EVENT_ID kEventSceneEnterWorld{12, 3};        // the world entry entered the world
constexpr S_EVENT_ID kEventSceneRunStarted{12, 4};        // the benchmark run started
constexpr S_EVENT_ID kEventSceneToSelect{12, 5};          // fade out to the character select
constexpr S_EVENT_ID kEventSceneSelectShown{12, 6};       // fade in on the select scene
constexpr S_EVENT_ID kEventSceneSelectAfterMake{12, 7};   // fade in on it after a character was made
constexpr S_EVENT_ID kEventSceneSelectLeaving{12, 8};     // fade out of the select scene
constexpr S_EVENT_ID kEventSceneSelectToMake{12, 9};      // fade out to the make scene
constexpr S_EVENT_ID kEventSceneMakeShown{12, 10};        // fade in on the make scene
constexpr S_EVENT_ID kEventSceneMakeToSelect{12, 11};     // fade out of the make scene after a create
constexpr S_EVENT_ID kEventSceneSelectToWorld{12, 12};    // fade out of the select scene into the world

// ---------------------------------------------------------------- group 16: the location list

constexpr S_EVENT_ID kEventLocationRecords{16, 4};   // reply 31/3 with status 1
constexpr S_EVENT_ID kEventLocationFetchStep{16, 6}; // after replies 31/2 and 31/3

// ---------------------------------------------------------------- group 17: lists and trades

constexpr S_EVENT_ID kEventTradeNoticeRefused{17, 1};   // a category-138 notice could not be applied
constexpr S_EVENT_ID kEventTradeAsked{17, 2};          // another character asks to trade
constexpr S_EVENT_ID kEventTradeAnswered{17, 3};       // the character asked answered
constexpr S_EVENT_ID kEventTradePartnerMoney{17, 4};
constexpr S_EVENT_ID kEventTradePartnerItemShort{17, 5};
constexpr S_EVENT_ID kEventTradePartnerItemLong{17, 6};
constexpr S_EVENT_ID kEventTradePartnerItemRemoved{17, 7};
constexpr S_EVENT_ID kEventTradePartnerLocked{17, 8};
constexpr S_EVENT_ID kEventTradePartnerUnlocked{17, 9};
constexpr S_EVENT_ID kEventTradeCancelled{17, 10};
constexpr S_EVENT_ID kEventTradePartnerConfirmed{17, 11};
constexpr S_EVENT_ID kEventOfferedListArrived{17, 12};
constexpr S_EVENT_ID kEventOfferedListClosed{17, 21};
constexpr S_EVENT_ID kEventTradeSaleEnded{17, 43};     // notice 138/48
constexpr S_EVENT_ID kEventTradeSlotRefused{17, 44};   // a trade-grid slot notice from a stranger
constexpr S_EVENT_ID kEventTradeOwnSlotsChanged{17, 46};    // the own side of the trade grid changed
constexpr S_EVENT_ID kEventTradeOtherSlotsChanged{17, 47};  // the other side of the trade grid changed
constexpr S_EVENT_ID kEventTradeGridTitle{17, 48};     // a character's trade-grid title changed
constexpr S_EVENT_ID kEventStorageOpened{17, 22};       // the storage's list arrived
constexpr S_EVENT_ID kEventStorageItemShort{17, 32};    // an item arrived in a storage slot
constexpr S_EVENT_ID kEventStorageItemLong{17, 33};     // the same with the long details
constexpr S_EVENT_ID kEventStorageSlotEmptied{17, 34};
constexpr S_EVENT_ID kEventStorageClosed{17, 35};
constexpr S_EVENT_ID kEventSkillBookArrived{17, 37};  // the skill book's slots came in
constexpr S_EVENT_ID kEventSkillBookChanged{17, 39};
constexpr S_EVENT_ID kEventOwnTitleChanged{17, 44};  // notice 129/37 for the own character

// ---------------------------------------------------------------- group 18: inventory
// What the item notices of category 149 changed; (18, 1) when a notice could not be applied.

constexpr S_EVENT_ID kEventInventoryRefused{18, 1};
constexpr S_EVENT_ID kEventOwnEquipmentChanged{18, 2};
constexpr S_EVENT_ID kEventItemReceived{18, 16};
constexpr S_EVENT_ID kEventItemDetailed{18, 17};
constexpr S_EVENT_ID kEventItemRemoved{18, 18};
constexpr S_EVENT_ID kEventItemGroupReceived{18, 19};
constexpr S_EVENT_ID kEventItemCondition{18, 20};

// ---------------------------------------------------------------- group 19: board notices
// The notices of category 139 fire their own id as the event; the info popup is subscribed to
// the prompts among them.

constexpr uint32_t kEventGroupBoardNotice = 19;

constexpr S_EVENT_ID kEventPromptDialog1{19, 8};
constexpr S_EVENT_ID kEventPromptDialog2{19, 9};
constexpr S_EVENT_ID kEventPromptDialog3{19, 10};
constexpr S_EVENT_ID kEventPromptChoices{19, 11};
constexpr S_EVENT_ID kEventPromptMessage{19, 12};
constexpr S_EVENT_ID kEventNoticeText{19, 13};      // the shared notice text was filled
constexpr S_EVENT_ID kEventPromptClose{19, 14};
constexpr S_EVENT_ID kEventPromptDialog4{19, 38};
constexpr S_EVENT_ID kEventPromptWideMessage{19, 40};
constexpr S_EVENT_ID kEventPromptDialog5{19, 41};
constexpr S_EVENT_ID kEventPromptDialog6{19, 42};

// What the other notices of category 139 changed; (19, 1) when a notice could not be applied.
constexpr S_EVENT_ID kEventBoardRefused{19, 1};
constexpr S_EVENT_ID kEventEntryAdded{19, 2};
constexpr S_EVENT_ID kEventEntryDetailed{19, 3};
constexpr S_EVENT_ID kEventEntryFinished{19, 4};
constexpr S_EVENT_ID kEventEntryRemoved{19, 5};
constexpr S_EVENT_ID kEventPanelUnlock{19, 15};
constexpr S_EVENT_ID kEventNoticeKind{19, 16};      // the notice-kind byte holds notice 139/17's value
constexpr S_EVENT_ID kEventBoardPoint1{19, 17};
constexpr S_EVENT_ID kEventBoardPoint2{19, 18};
constexpr S_EVENT_ID kEventBoardPoint3{19, 19};
constexpr S_EVENT_ID kEventBoardPoint4{19, 20};
constexpr S_EVENT_ID kEventBoardArea1{19, 21};
constexpr S_EVENT_ID kEventBoardArea2{19, 22};
constexpr S_EVENT_ID kEventBoardArea3{19, 23};
constexpr S_EVENT_ID kEventBoardArea4{19, 24};
constexpr S_EVENT_ID kEventBoardPosition{19, 25};
constexpr S_EVENT_ID kEventBoardValue{19, 26};
constexpr S_EVENT_ID kEventBoardSignal{19, 27};
constexpr S_EVENT_ID kEventBoardRows{19, 28};
constexpr S_EVENT_ID kEventBoardFirstRow{19, 29};
constexpr S_EVENT_ID kEventBoardChain{19, 30};
constexpr S_EVENT_ID kEventBoardFirstByte{19, 31};
constexpr S_EVENT_ID kEventBoardBytes{19, 32};
constexpr S_EVENT_ID kEventBoardFirstRowAgain{19, 33};
constexpr S_EVENT_ID kEventBoardOneRow{19, 34};
constexpr S_EVENT_ID kEventBoardBytesAndRow{19, 35};
constexpr S_EVENT_ID kEventBoardCleared{19, 36};
constexpr S_EVENT_ID kEventEntryProgress{19, 43};
constexpr S_EVENT_ID kEventEntryConditions{19, 44};
constexpr S_EVENT_ID kEventFinishedIds{19, 46};
constexpr S_EVENT_ID kEventNoticeIndex{19, 48};
constexpr S_EVENT_ID kEventNoticeCounter{19, 49};
constexpr S_EVENT_ID kEventNoticeFlag{19, 50};
constexpr S_EVENT_ID kEventNoticeCurrent{19, 51};

// ---------------------------------------------------------------- group 22: category 142

// Notice 142/5 filled the current chat line with its named message; 142/6 arrived (its text is
// not kept).
constexpr S_EVENT_ID kEventNamedMessage{22, 2};
constexpr S_EVENT_ID kEventPlainMessage{22, 3};

// ---------------------------------------------------------------- group 9: party
// What the party notices of category 131 changed; (9, 1) when a notice could not be applied.

constexpr S_EVENT_ID kEventPartyRefused{9, 1};
constexpr S_EVENT_ID kEventPartyInvited{9, 2};         // notices 131/1 and 131/2
constexpr S_EVENT_ID kEventPartyInviteRefused{9, 4};   // notice 131/3
constexpr S_EVENT_ID kEventPartyInviteWithdrawn{9, 5}; // notice 131/4
constexpr S_EVENT_ID kEventPartyFormed{9, 6};
constexpr S_EVENT_ID kEventPartyDissolved{9, 7};
constexpr S_EVENT_ID kEventPartyMemberJoined{9, 8};
constexpr S_EVENT_ID kEventPartyMemberLeft{9, 9};
constexpr S_EVENT_ID kEventPartyLeaderChanged{9, 10};
constexpr S_EVENT_ID kEventPartyMemberRemoved{9, 11};
constexpr S_EVENT_ID kEventPartyStatus{9, 12};
constexpr S_EVENT_ID kEventPartyMemberMoved{9, 13};

// ---------------------------------------------------------------- group 14: clan
// What the clan notices of category 136 and the member-list replies of category 9 changed; (14, 1)
// when a notice could not be applied.

constexpr S_EVENT_ID kEventClanRefused{14, 1};
constexpr S_EVENT_ID kEventClanValue{14, 3};           // notice 136/2
constexpr S_EVENT_ID kEventClanState{14, 4};           // notice 136/3
constexpr S_EVENT_ID kEventClanInvited{14, 5};         // notice 136/5
constexpr S_EVENT_ID kEventClanNameCode{14, 7};        // notice 136/6
constexpr S_EVENT_ID kEventClanName{14, 8};            // notice 136/36
constexpr S_EVENT_ID kEventClanMemberPage{14, 11};     // reply 9/20
constexpr S_EVENT_ID kEventClanStatusCheck{14, 12};    // reply 9/22
constexpr S_EVENT_ID kEventClanStatusPage{14, 13};     // reply 9/21
constexpr S_EVENT_ID kEventClanMemberRemoved{14, 14};  // notice 136/11
constexpr S_EVENT_ID kEventClanRankRaised{14, 15};     // notice 136/8
constexpr S_EVENT_ID kEventClanRankLowered{14, 16};    // notice 136/9
constexpr S_EVENT_ID kEventClanHeadChanged{14, 17};    // notice 136/4
constexpr S_EVENT_ID kEventClanMemberLeft{14, 18};     // notice 136/10
constexpr S_EVENT_ID kEventClanFoundingOffer{14, 19};  // notice 136/12
constexpr S_EVENT_ID kEventClanMemberJoined{14, 20};   // notice 136/13

// ---------------------------------------------------------------- group 10: raid

// What the raid notices of category 132 changed; (10, 1) when a notice could not be applied.
constexpr S_EVENT_ID kEventRaidRefused{10, 1};
constexpr S_EVENT_ID kEventRaidCreated{10, 2};           // notice 132/1
constexpr S_EVENT_ID kEventRaidInvited{10, 3};
constexpr S_EVENT_ID kEventRaidInviteEnded{10, 5};       // notice 132/5
constexpr S_EVENT_ID kEventRaidInviteInfo{10, 6};        // notice 132/6
constexpr S_EVENT_ID kEventRaidLeft{10, 7};              // notice 132/2
constexpr S_EVENT_ID kEventRaidMembersJoined{10, 8};     // notice 132/15
constexpr S_EVENT_ID kEventRaidState{10, 9};             // notice 132/24
constexpr S_EVENT_ID kEventRaidMemberRemoved{10, 10};    // notice 132/16
constexpr S_EVENT_ID kEventRaidGroupLeft{10, 11};        // notice 132/17
constexpr S_EVENT_ID kEventRaidDissolved{10, 12};        // notice 132/25
constexpr S_EVENT_ID kEventRaidLeaderChanged{10, 13};    // notice 132/18
constexpr S_EVENT_ID kEventRaidMemberLeft{10, 14};       // notice 132/19
constexpr S_EVENT_ID kEventRaidGroupRemoved{10, 15};     // notice 132/20
constexpr S_EVENT_ID kEventRaidMemberMoved{10, 16};      // notice 132/21
constexpr S_EVENT_ID kEventRaidMemberLocation{10, 17};   // notice 132/26
constexpr S_EVENT_ID kEventRaidOffer{10, 20};            // notice 132/7
constexpr S_EVENT_ID kEventRaidNotice9{10, 22};
constexpr S_EVENT_ID kEventRaidNotice10{10, 23};
constexpr S_EVENT_ID kEventRaidNotice12{10, 25};
constexpr S_EVENT_ID kEventRaidNotice14{10, 27};
constexpr S_EVENT_ID kEventRaidNotice41{10, 28};
constexpr S_EVENT_ID kEventRaidNotice42{10, 29};
constexpr S_EVENT_ID kEventRaidFormationSet{10, 30};     // notice 132/43
constexpr S_EVENT_ID kEventRaidFormationCleared{10, 31}; // notice 132/44
constexpr S_EVENT_ID kEventRaidStatus{10, 32};           // notice 132/29

// The own player starts and stops counting the nearby party members.
constexpr S_EVENT_ID kEventPartyCountOn{10, 18};
constexpr S_EVENT_ID kEventPartyCountOff{10, 19};

// ---------------------------------------------------------------- group 20: the friend list

constexpr uint32_t kEventGroupFriend = 20;

constexpr S_EVENT_ID kEventFriendRefused{20, 1};          // a refused notice, or one not handled
constexpr S_EVENT_ID kEventFriendAskedByName{20, 2};      // notice 140/2
constexpr S_EVENT_ID kEventFriendAskedInView{20, 3};      // notice 140/1
constexpr S_EVENT_ID kEventFriendAskWithdrawn{20, 4};     // notice 140/3
constexpr S_EVENT_ID kEventFriendOwnAskAnswered{20, 5};   // notice 140/4
constexpr S_EVENT_ID kEventFriendOwnAskAccepted{20, 6};   // notice 140/5
constexpr S_EVENT_ID kEventFriendRemovedPlayer{20, 7};    // notice 140/6
constexpr S_EVENT_ID kEventFriendCameOnline{20, 8};       // notice 140/10
constexpr S_EVENT_ID kEventFriendWentOffline{20, 9};      // notice 140/9

// ---------------------------------------------------------------- group 23: targets

constexpr S_EVENT_ID kEventTargetSet{23, 15};
constexpr S_EVENT_ID kEventTargetCleared{23, 16};
constexpr S_EVENT_ID kEventSecondTargetSet{23, 17};
constexpr S_EVENT_ID kEventSecondTargetCleared{23, 18};

// What actors do to each other and what the server says about it (category 143).
constexpr S_EVENT_ID kEventScenePlayed{23, 12};
constexpr S_EVENT_ID kEventActorLine{23, 14};         // the current chat line holds an actor's line
constexpr S_EVENT_ID kEventMoneyChanged{23, 22};
constexpr S_EVENT_ID kEventActorItemGained{23, 29};
constexpr S_EVENT_ID kEventOwnRestBegan{23, 31};    // the own player sat down to rest
constexpr S_EVENT_ID kEventCombatNotice{23, 32};
constexpr S_EVENT_ID kEventOwnPlayerDied{23, 33};
constexpr S_EVENT_ID kEventMatchTargetChanged{23, 34};
constexpr S_EVENT_ID kEventServerSignal{23, 35};
constexpr S_EVENT_ID kEventActorSeated{23, 38};
constexpr S_EVENT_ID kEventActorStood{23, 39};
constexpr S_EVENT_ID kEventConditionApplied{23, 40};
constexpr S_EVENT_ID kEventSkillEffectEnded{23, 41};
// The item offer and the target call.
constexpr S_EVENT_ID kEventTargetCalled{23, 19};     // the own player called the party to its target
constexpr S_EVENT_ID kEventActorEndMarked{23, 20};   // notice 143/30
constexpr S_EVENT_ID kEventOfferListed{23, 21};      // notice 143/22
constexpr S_EVENT_ID kEventOfferTakenAtOnce{23, 23}; // notice 143/23
constexpr S_EVENT_ID kEventOfferEnded{23, 28};       // notice 143/29 for the held offer

// ---------------------------------------------------------------- group 29: skills

constexpr uint32_t kEventGroupSkill = 29;

constexpr S_EVENT_ID kEventSkillUse13{29, 13};        // the slot controller subscribes, then ignores
constexpr S_EVENT_ID kEventSkillUse14{29, 14};
constexpr S_EVENT_ID kEventSkillCodeByte{29, 15};      // one of the own player's code bytes
constexpr S_EVENT_ID kEventSkillCodeValue{29, 16};     // one of the own player's code values
constexpr S_EVENT_ID kEventSkillActionChanged{29, 17}; // an own cast or action began or ended
constexpr S_EVENT_ID kEventSkillActionEnded{29, 18};
constexpr S_EVENT_ID kEventSkillLearned{29, 19};
constexpr S_EVENT_ID kEventSkillForgotten{29, 20};
constexpr S_EVENT_ID kEventSkillNoticeValue{29, 21};
constexpr S_EVENT_ID kEventSkillFlagsChanged{29, 22};  // code flags or the skill slots
constexpr S_EVENT_ID kEventSkillNotice74{29, 23};      // notice 150/74, the record as parameter

// ---------------------------------------------------------------- group 33: the timed category-37 state

constexpr S_EVENT_ID kEventCategory37Cleared{33, 3};  // notice 156/3
constexpr S_EVENT_ID kEventCategory37Set{33, 4};      // notice 156/2
constexpr S_EVENT_ID kEventCategory37Tick{33, 5};     // started, restarted or counted down
constexpr S_EVENT_ID kEventCategory37Notice4{33, 6};  // notice 156/4
constexpr S_EVENT_ID kEventCategory37Notice5{33, 7};  // notice 156/5

// ---------------------------------------------------------------- group 30: the category-30 manager

constexpr S_EVENT_ID kEventCategory30ObjectShown{30, 27};  // a kind-4 object got its first model
constexpr S_EVENT_ID kEventMatchPhase{30, 2};          // notice 152/12
constexpr S_EVENT_ID kEventMatchScores{30, 3};         // notice 152/11
constexpr S_EVENT_ID kEventMatchCountdown{30, 4};      // notice 152/14
constexpr S_EVENT_ID kEventMatchRecord{30, 5};         // notice 152/13
constexpr S_EVENT_ID kEventMatchSideChanged{30, 6};    // notice 152/21 kind 2
constexpr S_EVENT_ID kEventMatchValues34{30, 7};       // notice 152/15
constexpr S_EVENT_ID kEventMatchSubject{30, 8};        // notice 152/21 kind 1
constexpr S_EVENT_ID kEventMatchObjectIcon{30, 9};     // a category-30 object for the field map's icons
constexpr S_EVENT_ID kEventMatchPlace{30, 10};         // notice 152/21 kind 4
constexpr S_EVENT_ID kEventMatchResult{30, 11};        // notice 152/19
constexpr S_EVENT_ID kEventMatchSeconds{30, 13};       // notice 152/20
constexpr S_EVENT_ID kEventMatchPairs{30, 14};         // notice 152/17
constexpr S_EVENT_ID kEventMatchKind6{30, 15};         // notice 152/21 kind 6
constexpr S_EVENT_ID kEventMatchNotice23{30, 16};      // notice 152/23
constexpr S_EVENT_ID kEventMatchEvent{30, 17};         // notice 152/21 kinds 8 to 21
constexpr S_EVENT_ID kEventMatchEntries{30, 18};       // notice 152/24
constexpr S_EVENT_ID kEventCategory38Pair{30, 19};     // notice 152/37
constexpr S_EVENT_ID kEventMatchRecordDone{30, 25};    // after notice 152/13
constexpr S_EVENT_ID kEventMatchObjectMarked{30, 26};  // notice 152/21 kind 3
constexpr S_EVENT_ID kEventMatchEntryLine{30, 31};     // notice 152/45

// ---------------------------------------------------------------- group 31: the clan relation
// What the relation replies and notices of categories 36 and 155 changed; (31, 1) when a notice
// could not be applied.

constexpr S_EVENT_ID kEventRelationRefused{31, 1};
constexpr S_EVENT_ID kEventRelationMemberKey{31, 4};     // notice 155/3
constexpr S_EVENT_ID kEventRelationLoaded{31, 7};        // reply 36/7
constexpr S_EVENT_ID kEventRelationSummaries{31, 9};     // reply 36/10
constexpr S_EVENT_ID kEventRelationDeclared{31, 11};     // notice 155/11
constexpr S_EVENT_ID kEventRelationCancelled{31, 12};    // notice 155/13
constexpr S_EVENT_ID kEventRelationAnswered{31, 13};     // notice 155/18
constexpr S_EVENT_ID kEventRelationWithdrawn{31, 14};    // notice 155/19
constexpr S_EVENT_ID kEventRelationTextCleared{31, 15};  // notice 155/6
constexpr S_EVENT_ID kEventRelationValue{31, 16};        // notice 155/20
constexpr S_EVENT_ID kEventRelationEnded{31, 17};        // notice 155/21
constexpr S_EVENT_ID kEventRelationCounts{31, 18};       // notice 155/2
constexpr S_EVENT_ID kEventRelationState{31, 19};        // notice 155/8
constexpr S_EVENT_ID kEventRelationNamed{31, 20};        // notice 155/16
constexpr S_EVENT_ID kEventRelationRefusedBy{31, 21};    // notice 155/17
constexpr S_EVENT_ID kEventRelationNamedState3{31, 22};  // notice 155/14
constexpr S_EVENT_ID kEventRelationCleared{31, 23};      // notice 155/15

// ---------------------------------------------------------------- group 32: seated objects and sides

constexpr S_EVENT_ID kEventCarrierBoarded{32, 2};       // notice 153/9: the own player took a seat
constexpr S_EVENT_ID kEventCarrierSeatTaken{32, 3};     // notice 153/10 on the own object
constexpr S_EVENT_ID kEventCarrierSeatLeft{32, 4};      // notice 153/12 on the own object
constexpr S_EVENT_ID kEventCarrierOccupant{32, 5};      // notice 153/11
constexpr S_EVENT_ID kEventCarrierPhase2{32, 6};
constexpr S_EVENT_ID kEventCarrierPhase3{32, 7};
constexpr S_EVENT_ID kEventCarrierPhase4{32, 8};
constexpr S_EVENT_ID kEventCarrierPhase1{32, 9};
constexpr S_EVENT_ID kEventActorSide{32, 11};  // notice 153/18

// ---------------------------------------------------------------- group 35: the category-38 state

constexpr S_EVENT_ID kEventCategory38Refused{35, 1};      // a notice refused or without record
constexpr S_EVENT_ID kEventCategory38Registered{35, 2};   // notice 157/3
constexpr S_EVENT_ID kEventCategory38Page{35, 4};         // reply 38/2
constexpr S_EVENT_ID kEventCategory38Cancelled{35, 5};    // notice 157/4
constexpr S_EVENT_ID kEventCategory38Notice5{35, 6};      // notice 157/5
constexpr S_EVENT_ID kEventCategory38Count{35, 7};        // notice 157/6
constexpr S_EVENT_ID kEventCategory38State{35, 8};        // notice 157/15
constexpr S_EVENT_ID kEventCategory38Members{35, 9};      // notice 152/38
constexpr S_EVENT_ID kEventCategory38Member{35, 10};      // notice 152/39
constexpr S_EVENT_ID kEventCategory38Block{35, 11};       // notice 152/40
constexpr S_EVENT_ID kEventCategory38Values{35, 12};      // notice 152/42
