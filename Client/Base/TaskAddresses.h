#pragma once
// The task addresses of the client: every (class code, id) pair that code sends to, looks up or
// builds a node under is named here once. A family whose members are told apart by a variable id
// (placed objects, windows, panels, controls, window controllers) has a named class code; the
// members that code addresses by a fixed id are named below it. scripts/check-addresses.py keeps
// literal pairs out of the rest of the tree.
#include <cstdint>

struct S_TASK_ADDRESS {
    int32_t nClassCode;
    int32_t nId;
};

constexpr bool operator==(const S_TASK_ADDRESS& a, const S_TASK_ADDRESS& b)
{
    return a.nClassCode == b.nClassCode && a.nId == b.nId;
}

constexpr bool operator!=(const S_TASK_ADDRESS& a, const S_TASK_ADDRESS& b)
{
    return !(a == b);
}

// ---------------------------------------------------------------- class codes

constexpr int32_t kTaskClassNone = 0;              // no target: the message is not delivered
constexpr int32_t kTaskClassRoot = 1;
constexpr int32_t kTaskClassGameState = 2;
constexpr int32_t kTaskClassWorldEntry = 3;
constexpr int32_t kTaskClassGraphics = 4;          // the graphics task and its children
constexpr int32_t kTaskClassPlacedObject = 5;      // one node per placed map object, id = the object's id
constexpr int32_t kTaskClassUI = 6;                // the UI manager and the UI's own windows
constexpr int32_t kTaskClassWindowController = 7;  // window controllers, ids 0x500NN
constexpr int32_t kTaskClassWindow = 8;            // windows, ids 0x400NN and the option windows
constexpr int32_t kTaskClassPanel = 9;             // HUD panels and the benchmark's result windows
constexpr int32_t kTaskClassControl = 10;          // controls, ids from the control pool
constexpr int32_t kTaskClassPlayerControl = 11;
constexpr int32_t kTaskClassRequestRouter = 12;
constexpr int32_t kTaskClassSceneEvents = 13;
constexpr int32_t kTaskClassCharacterPreview = 14;
constexpr int32_t kTaskClassDelayedMessages = 15;
constexpr int32_t kTaskClassUnused = 16;           // no node of the program uses it

// ---------------------------------------------------------------- the static tasks

// Class code 0: a message handed straight to a node's handler by a direct call, with no target.
constexpr S_TASK_ADDRESS kTaskNone{kTaskClassNone, 0};

constexpr S_TASK_ADDRESS kTaskRoot{kTaskClassRoot, 0};
constexpr S_TASK_ADDRESS kTaskGameState{kTaskClassGameState, 0};
// The queued notice texts, a child of the game state while it listens.
constexpr S_TASK_ADDRESS kTaskNoticeText{kTaskClassGameState, 1};
constexpr S_TASK_ADDRESS kTaskWorldEntry{kTaskClassWorldEntry, 0};
// The double that stands in for the own character while the world entry shows it.
constexpr S_TASK_ADDRESS kTaskWorldEntryDouble{kTaskClassWorldEntry, 0x4000};

// The graphics family, children of the graphics task.
constexpr S_TASK_ADDRESS kTaskGraphics{kTaskClassGraphics, 0};
constexpr S_TASK_ADDRESS kTaskCamera{kTaskClassGraphics, 1};
constexpr S_TASK_ADDRESS kTaskEnvironment{kTaskClassGraphics, 2};  // time of day and weather
constexpr S_TASK_ADDRESS kTaskField{kTaskClassGraphics, 3};
constexpr S_TASK_ADDRESS kTaskActors{kTaskClassGraphics, 4};       // actors and scene objects
constexpr S_TASK_ADDRESS kTaskEffectCommands{kTaskClassGraphics, 5};
constexpr S_TASK_ADDRESS kTaskSceneRender{kTaskClassGraphics, 7};

constexpr S_TASK_ADDRESS kTaskPlayerControl{kTaskClassPlayerControl, 0};
constexpr S_TASK_ADDRESS kTaskRequestRouter{kTaskClassRequestRouter, 0};
constexpr S_TASK_ADDRESS kTaskSceneEvents{kTaskClassSceneEvents, 0};
constexpr S_TASK_ADDRESS kTaskCharacterPreview{kTaskClassCharacterPreview, 0};
constexpr S_TASK_ADDRESS kTaskDelayedMessages{kTaskClassDelayedMessages, 0};

// ---------------------------------------------------------------- the UI's own windows

constexpr S_TASK_ADDRESS kTaskUIManager{kTaskClassUI, 0};
constexpr S_TASK_ADDRESS kTaskImeWindow{kTaskClassUI, 1};
constexpr S_TASK_ADDRESS kTaskInfoPopup{kTaskClassUI, 9};
constexpr S_TASK_ADDRESS kTaskHelpBalloon{kTaskClassUI, 136};

// The hub that owns the window controllers' table.
constexpr S_TASK_ADDRESS kTaskControllerHub{kTaskClassWindowController, 0x50000};
// The skill-slot controller.
constexpr S_TASK_ADDRESS kTaskSkillSlots{kTaskClassWindowController, 0x50013};
// The target action controller (a skill used on a kind-12 target).
constexpr S_TASK_ADDRESS kTaskTargetAction{kTaskClassWindowController, 0x50005};
// The controllers a target or offer request may open a window of.
constexpr S_TASK_ADDRESS kTaskIgnoreController{kTaskClassWindowController, 0x50009};
constexpr S_TASK_ADDRESS kTaskMacroController{kTaskClassWindowController, 0x5000D};
constexpr S_TASK_ADDRESS kTaskTargetInfoController{kTaskClassWindowController, 0x50015};
constexpr S_TASK_ADDRESS kTaskPartyController{kTaskClassWindowController, 0x5000E};
constexpr S_TASK_ADDRESS kTaskClanController{kTaskClassWindowController, 0x50004};
constexpr S_TASK_ADDRESS kTaskFriendController{kTaskClassWindowController, 0x50007};
// The controller class of 0x50008 and 0x50016, beside the friend list's.
constexpr S_TASK_ADDRESS kTaskController50008{kTaskClassWindowController, 0x50008};
constexpr S_TASK_ADDRESS kTaskController50016{kTaskClassWindowController, 0x50016};
constexpr S_TASK_ADDRESS kTaskFormationController{kTaskClassWindowController, 0x50010};
constexpr S_TASK_ADDRESS kTaskTradeController{kTaskClassWindowController, 0x5001E};
// The controller that shows object actors' display values.
constexpr S_TASK_ADDRESS kTaskObjectValues{kTaskClassWindowController, 0x5000C};
// The storage window's controller and the code-level, equipment-value and category-list ones.
constexpr S_TASK_ADDRESS kTaskStorageController{kTaskClassWindowController, 0x50003};
constexpr S_TASK_ADDRESS kTaskCodeLevelController{kTaskClassWindowController, 0x50018};
constexpr S_TASK_ADDRESS kTaskEquipmentValueController{kTaskClassWindowController, 0x50019};
constexpr S_TASK_ADDRESS kTaskCategoryListController{kTaskClassWindowController, 0x5001A};
// The inventory controller and the two controllers whose bag bindings it re-notifies.
constexpr S_TASK_ADDRESS kTaskInventoryController{kTaskClassWindowController, 0x5000A};
constexpr S_TASK_ADDRESS kTaskBagListController{kTaskClassWindowController, 0x5000F};
constexpr S_TASK_ADDRESS kTaskActionListController{kTaskClassWindowController, 0x50005};

// ---------------------------------------------------------------- windows

// The system menu and the option windows it opens.
constexpr S_TASK_ADDRESS kTaskSystemMenu{kTaskClassWindow, 2};
constexpr S_TASK_ADDRESS kTaskSystemMenuPanel{kTaskClassWindow, 3};
constexpr S_TASK_ADDRESS kTaskGeneralOptions{kTaskClassWindow, 4};
constexpr S_TASK_ADDRESS kTaskDisplayOptions{kTaskClassWindow, 5};  // also the resolution page's window
constexpr S_TASK_ADDRESS kTaskKeyConfig{kTaskClassWindow, 6};
constexpr S_TASK_ADDRESS kTaskOptionList{kTaskClassWindow, 8};
constexpr S_TASK_ADDRESS kTaskKeyConfigList{kTaskClassWindow, 0x60}; // the key list's scroll panel
// The option pages: page n has the id of this address + n.
constexpr S_TASK_ADDRESS kTaskFirstOptionPage{kTaskClassWindow, 115};

// The main-menu panel and the windows it opens before the world.
constexpr S_TASK_ADDRESS kTaskMainMenu{kTaskClassWindow, 0x40000};
constexpr S_TASK_ADDRESS kTaskBenchmarkStart{kTaskClassWindow, 0x40001};
constexpr S_TASK_ADDRESS kTaskPresetChooser{kTaskClassWindow, 0x40002};  // the start screen's panel
constexpr S_TASK_ADDRESS kTaskBenchmarkExit{kTaskClassWindow, 0x40003};
constexpr S_TASK_ADDRESS kTaskMenuNotice{kTaskClassWindow, 0x40004};
constexpr S_TASK_ADDRESS kTaskMenuLogin{kTaskClassWindow, 0x40006};
constexpr S_TASK_ADDRESS kTaskMenuAgreement{kTaskClassWindow, 0x40008};
constexpr S_TASK_ADDRESS kTaskMenuWorldList{kTaskClassWindow, 0x40009};
constexpr S_TASK_ADDRESS kTaskMenuServerList{kTaskClassWindow, 0x4000A};
constexpr S_TASK_ADDRESS kTaskMenuCharacterSelect{kTaskClassWindow, 0x4000B};
constexpr S_TASK_ADDRESS kTaskMenuCharacterMake{kTaskClassWindow, 0x40010};
constexpr S_TASK_ADDRESS kTaskMenuBanner{kTaskClassWindow, 0x40027};

// ---------------------------------------------------------------- panels

constexpr S_TASK_ADDRESS kTaskHudRoot{kTaskClassPanel, 0x30000};
// Target picks and follows; the one HUD panel the window history keeps with nothing to focus.
constexpr S_TASK_ADDRESS kTaskHudTargetPanel{kTaskClassPanel, 0x30002};
// The target frame panel: told which actor the target window's frame names.
constexpr S_TASK_ADDRESS kTaskHudTargetFramePanel{kTaskClassPanel, 0x30003};
// The server-text panel: shows the texts of notice 143/45.
constexpr S_TASK_ADDRESS kTaskHudTextPanel{kTaskClassPanel, 0x30009};
// The skill entries' panel: picked-up entries, their information and the end of a drag.
constexpr S_TASK_ADDRESS kTaskHudSkillPanel{kTaskClassPanel, 0x3009C};
// The action panel: told when an action approach ends.
constexpr S_TASK_ADDRESS kTaskHudActionPanel{kTaskClassPanel, 0x30041};
// Two HUD panels the window opener of the target requests addresses.
constexpr S_TASK_ADDRESS kTaskHudPanel30009{kTaskClassPanel, 0x30009};
constexpr S_TASK_ADDRESS kTaskHudPanel30033{kTaskClassPanel, 0x30033};
// The first of the six HUD panels whose visibility the formation window's check boxes show.
constexpr S_TASK_ADDRESS kTaskHudFormationPanels{kTaskClassPanel, 0x30067};
// The HUD panel that opens the own sale window.
constexpr S_TASK_ADDRESS kTaskHudSalePanel{kTaskClassPanel, 0x3005C};
// The HUD panels the inventory controller tells about hovered and picked items, bag changes and
// the context actions of a bag cell.
constexpr S_TASK_ADDRESS kTaskHudItemPanel{kTaskClassPanel, 0x3009C};
constexpr S_TASK_ADDRESS kTaskHudBagPanel{kTaskClassPanel, 0x3001D};
constexpr S_TASK_ADDRESS kTaskHudPanel3001F{kTaskClassPanel, 0x3001F};
constexpr S_TASK_ADDRESS kTaskHudPanel30034{kTaskClassPanel, 0x30034};
constexpr S_TASK_ADDRESS kTaskHudPanel30040{kTaskClassPanel, 0x30040};
// The HUD panel the macro bar's slots need before a macro slot runs.
constexpr S_TASK_ADDRESS kTaskHudMacroSlotPanel{kTaskClassPanel, 0x3005E};
// The HUD panel the friend list's loading chain reports its pages to.
constexpr S_TASK_ADDRESS kTaskHudFriendPanel{kTaskClassPanel, 0x30075};
constexpr S_TASK_ADDRESS kTaskHudClanPanel{kTaskClassPanel, 0x3002E};
// The panel that confirms the player-status controller's paid requests; the popup host builds it.
constexpr S_TASK_ADDRESS kTaskHudConfirmPanel{kTaskClassPanel, 0x30093};
constexpr S_TASK_ADDRESS kTaskPresetInfo{kTaskClassPanel, 0x40028};
constexpr S_TASK_ADDRESS kTaskBenchmarkScore{kTaskClassPanel, 90000};
constexpr S_TASK_ADDRESS kTaskBenchmarkFinish{kTaskClassPanel, 90002};
