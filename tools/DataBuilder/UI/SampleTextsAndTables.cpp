#include "tools/DataBuilder/UI/SampleTextsAndTables.h"

#include "tools/DataBuilder/Effects/SampleBeams.h"
#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataBuilder/UI/SampleMapTables.h"
#include "tools/DataBuilder/Runs/SampleMatch.h"
#include "tools/DataBuilder/Runs/SampleMatchMap.h"
#include "tools/DataBuilder/UI/SampleMissionPanels.h"
#include "tools/DataBuilder/UI/SampleInventoryTexts.h"
#include "tools/DataBuilder/Runs/SampleClan.h"
#include "tools/DataBuilder/Runs/SampleClanRelation.h"
#include "tools/DataBuilder/Runs/SampleEntryTracker.h"
#include "tools/DataBuilder/UI/SamplePartyTexts.h"
#include "tools/DataBuilder/UI/SampleRaidTexts.h"
#include "tools/DataBuilder/Runs/SampleFriends.h"
#include "tools/DataBuilder/Runs/SampleIgnoreList.h"
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataBuilder/Runs/SampleRecipes.h"
#include "tools/DataBuilder/UI/SampleStatusTexts.h"
#include "tools/DataBuilder/Runs/SampleStorage.h"
#include "tools/DataBuilder/Runs/SampleTrade.h"
#include "tools/DataBuilder/UI/SampleTooltipTexts.h"
#include "tools/DataBuilder/Sound/SampleVoices.h"
#include "tools/DataBuilder/Runs/SampleWorldNotices.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/ScenePlayTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools {

namespace {

// Table 1: the texts of the start screen, the presets' summary, the resolution labels and the
// score and finish windows.
const std::map<int, std::u16string> kTable1 = {
    // Buttons, the menus, option pages, key window and server prompts.
    {0, u"OK"},
    {1, u"Cancel"},
    {2, u"Save"},
    {3, u"Discard"},
    {229, u"Back"},
    {428, u"Cancel"},
    {123, u"Reset"},
    {124, u"Key 1"},
    {125, u"Key 2"},
    {126, u"Key set 2"},
    {127, u"Key set 1"},
    {128, u"Clear this key?"},
    {129, u"Reset all keys of this set?"},
    {130, u"The key is used by %s (key %d). Move it here?"},
    {131, u"%s cannot be used."},
    {132, u"Keys were changed. Save the changes?"},
    {133, u"Key configuration"},
    {144, u"Close"},
    {145, u"Apply"},
    {146, u"Ctrl+"},
    {147, u"Shift+"},
    {148, u"Alt+"},
    {245, u"Default"},
    {246, u"How the character steers."},
    {247, u"Turns the camera with the character."},
    {248, u"Mouse sensitivity."},
    {249, u"Horizontal camera speed."},
    {250, u"Vertical camera speed."},
    {251, u"Inverts the camera's vertical axis."},
    {252, u"Inverts the camera's horizontal axis."},
    {253, u"Seconds to hold before moving."},
    {254, u"Camera behaviour."},
    {255, u"Shows the mini map."},
    {256, u"Shows the chat window."},
    {257, u"Key set in use."},
    {258, u"Numeric keypad keys type digits."},
    {259, u"Speech balloons shown by chat kind."},
    {260, u"Seconds a speech balloon stays."},
    {261, u"Asks before item actions."},
    {262, u"Compares with the equipped item."},
    {263, u"Names shown over characters."},
    {264, u"Distance at which names are shown."},
    {265, u"Marks shown over characters."},
    {266, u"Status marks."},
    {267, u"Size of the name plates."},
    {268, u"System messages also go to the log."},
    {327, u"Default"},
    {328, u"Screen resolution."},
    {329, u"Brightness of the picture."},
    {330, u"Gamma of the display."},
    {331, u"Post effects."},
    {332, u"Glare."},
    {333, u"Camera view distance."},
    {334, u"Overall graphics quality."},
    {335, u"Detail of other characters."},
    {336, u"Light scattering."},
    {337, u"Engine detail."},
    {338, u"Field detail."},
    {339, u"Background music."},
    {340, u"Music volume."},
    {341, u"Sound groups."},
    {342, u"Effect volume."},
    {343, u"Voice volume."},
    {348, u"No key."},
    {349, u"Distance at which characters are drawn."},
    {350, u"Optional effects."},
    {351, u"How many effects are drawn."},
    {352, u"Key set 2 is not in use: its keys can be viewed, not changed."},
    {353, u"Key set 1 is not in use: its keys can be viewed, not changed."},
    {354, u"%s is a numeric keypad key."},
    {355, u"Numeric keypad keys are bound in key set 2 while the keypad types digits."},
    {358, u"This key is reserved."},
    {366, u"Which characters can be targeted."},
    {367, u"Name plate style."},
    {368, u"Names of party members at any distance."},
    {375, u"Item tooltip layout."},
    {376, u"Info card layout."},
    {380, u"Chat window style."},
    {401, u"Interface volume."},
    {402, u"Ambient volume."},
    {403, u"Footstep volume."},
    {404, u"Monster volume."},
    {413, u"Lists"},
    {416, u"Presets:"},
    {417, u"Classic"},
    {418, u"Modern"},
    {419, u"Mixed"},
    {420, u"Use the classic control preset?"},
    {421, u"Use the modern control preset?"},
    {422, u"Use the mixed control preset?"},
    {423, u"Camera smoothing."},
    {424, u"Click behaviour."},
    {426, u"Log out and return to the start?"},
    {427, u"Logout"},
    // The line-breaking rules of the text view: characters a line may not end with, characters
    // that may hang past the right edge, then one set of word characters (count in 136's value).
    {134, u"([{\u300C\u300E\uFF08\uFF3B\uFF5B\u3008\u300A\u3010\u3014\u201C\u2018"},
    {135, u"\u3001\u3002\uFF0C\uFF0E,.\u300D\u300F\uFF09\uFF3D\uFF5D\u3009\u300B\u3011\u3015\u201D\u2019"
          u"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
          u"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30FC\u3005!?\uFF01\uFF1F:;\uFF1A\uFF1B)]}"},
    {136, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
    {162, u"Yes"},
    {163, u"No"},
    {174, u"Resolution"},
    {177, u"Post effect"},
    {178, u"Scene detail"},
    {182, u"Character range"},
    {184, u"Graphics quality"},
    {185, u"Render level"},
    {186, u"World detail"},
    {187, u"Engine detail"},
    {188, u"Field detail"},
    {199, u"Effect count"},
    {272, u"OK"},
    {274, u"(none)"},
    {276, u"1"},
    {277, u"2"},
    {278, u"3"},
    {279, u"4"},
    {280, u"5"},
    {281, u"6"},
    {282, u"7"},
    {283, u"8"},
    {284, u"9"},
    {285, u"10"},
    {324, u"Help"},
    {325, u"%1 full screen"},
    {326, u"%1 window"},
    {429, u"This display mode cannot be used in full screen on this machine."},
    {430, u"This preset needs a graphics card with pixel shader 2.0 or better."},
    {431, u"Exit the benchmark?"},
    {432, u"Loop"},
    {433, u"Loop on"},
    {434, u"End"},
    {435, u"Your machine has difficulty running the game. Lower the settings or consider an upgrade."},
    {436, u"The game runs, but lower settings will make it smoother."},
    {437, u"The game runs comfortably at these settings."},
    {438, u"The game runs very smoothly at these settings."},
    {439, u"End"},
    {440, u"End the benchmark now?"},
    {441, u"Loop"},
    {442, u"Repeat the four runs until stopped?"},
    {443, u"Stop repeating the runs?"},
};

const std::map<int, std::u16string> kTable2 = {
    {52, u"Please wait..."},
    {53, u"The server list could not be read."},
    {54, u"The character could not be deleted."},
    {55, u"The character could not enter the world."},
    {56, u"The character could not be made (%d)."},
    {57, u"The server is full."},
    {58, u"The connection was lost."},
    {59, u"The server did not answer."},
    {60, u"The account is not registered."},
    {61, u"Account or password is wrong (%d)."},
    {62, u"The account is locked (%d)."},
    {63, u"The game is closed for maintenance."},
    {64, u"The client is out of date."},
    {65, u"The login failed."},
    {66, u"Authentication failed (%d, %d)."},
    {67, u"Authentication is under maintenance."},
    {68, u"Select a world."},
    {69, u"Login"},
    {70, u"World selection"},
    {71, u"Server selection"},
    // The login-phase windows: message pages, login, agreement, world and server lists.
    {1, u"Server messages"},
    {2, u"The messages of the login server end here."},
    {3, u"Messages"},
    {4, u"Account"},
    {5, u"Password"},
    {6, u"Exit"},
    {7, u"Leave the game and open the web page?"},
    {8, u"World"},
    {9, u"Date"},
    {10, u"Status"},
    {11, u"Web page"},
    {12, u"Open"},
    {13, u"Expired"},
    {14, u"Closed"},
    {15, u"Unavailable"},
    {16, u"Leave the game and open the web page?"},
    {17, u"The date of this world is near. Enter anyway?"},
    {18, u"The date of this world has passed."},
    {19, u"This world cannot be entered."},
    {20, u"This world is closed to the account."},
    {21, u"Server"},
    {22, u"Load"},
    {23, u"Closed"},
    {24, u"Full"},
    {25, u"Light"},
    {26, u"Busy"},
    {27, u"Crowded"},
    {87, u"Read"},
    {88, u"Notices"},
    {89, u"Enter the birthday."},
    {90, u"Previous"},
    {92, u"Accept"},
    {93, u"Decline"},
    {94, u"Decline the agreement and leave?"},
    {108, u"Account agreement"},
    {109, u"Trial"},
    {110, u"Standard"},
    {111, u"Free"},
    {112, u"This world needs another account type."},
    {113, u"This world is not open to the account."},
    {114, u"Kind"},
    {115, u"Choose part 3."},
    {116, u"Special"},
    // The character select screen and its deletion dialog.
    {28, u"New character"},
    {29, u"Delete"},
    {33, u"A name cannot contain spaces."},
    {49, u"No."},
    {50, u"Type the character's name to delete it."},
    {51, u"Enter a name."},
    {72, u"Character selection"},
    {85, u"Map"},
    {86, u"Make your first character."},
    {91, u"Delete character"},
    // The character make screens: the name panel, the make panel's menu, buttons and captions.
    {30, u"Family name"},
    {31, u"Given name"},
    {32, u"Restore the chosen character's look?"},
    {34, u"A name has at most eight characters."},
    {35, u"Look"},
    {36, u"Part 1"},
    {37, u"Colour 1"},
    {38, u"Part 2"},
    {39, u"Colour 2"},
    {40, u"Colour 3"},
    {41, u"Body"},
    {42, u"Voice"},
    {43, u"Birthday"},
    {44, u"Month"},
    {45, u"Day"},
    {46, u"Name"},
    {47, u"Reset"},
    {48, u"That name is already taken."},
    {73, u"Choose a character to start from."},
    {74, u"Shape the character."},
    {75, u"Choose a body."},
    {76, u"Choose part 1."},
    {77, u"Choose part 2."},
    {78, u"Choose colour 1."},
    {79, u"Choose colour 2."},
    {80, u"Choose colour 3."},
    {81, u"Choose a tone."},
    {82, u"Choose a voice."},
    {83, u"Enter the name and the birthday."},
    {84, u"Tone"},
    {107, u"Part 3"},
    {0, u"Item"},
};

const std::map<int, std::u16string> kTable3 = {
    // The inventory's item messages: (own name, item name, count); 1061 (own name, count, item
    // name, other name); 160/161 the storage, 168/171 the storage's money and 166/169 money won
    // or lost (own name, amount).
    {157, u"%s received %s x%d."},
    {158, u"%s bought %s x%d."},
    {159, u"%s got %s x%d."},
    {160, u"%s took %s x%d from the storage."},
    {161, u"%s put %s x%d into the storage."},
    {162, u"%s lost %s x%d."},
    {163, u"%s used %s x%d."},
    {164, u"%s sold %s x%d."},
    {165, u"%s's %s x%d broke."},
    {166, u"%s received %d coins."},
    {167, u"%s earned %d coins."},
    {168, u"%s took %d coins from the storage."},
    {169, u"%s lost %d coins."},
    {171, u"%s stored %d coins."},
    {1061, u"%s gave %d %s to %s."},
    {1361, u"%s handed over %s x%d."},
    {1362, u"%s handed over %d coins."},
    {595, u"Windows"},
    {596, u"Messages"},
    {597, u"Lists"},
    {1379, u"Some settings need an account."},
    {1421, u"All"},
    {1463, u"The gamepad tool could not be started."},
    {276, u"~"},
    {277, u"Direct input"},
    {278, u"Hiragana"},
    {279, u"Katakana"},
    {280, u"Full-width alphanumeric"},
    {281, u"Half-width katakana"},
    {282, u"Half-width alphanumeric"},
    {268, u"Ctrl"},
    {269, u"Shift"},
    {270, u"Alt"},
    {388, u"-"},
    {569, u"%.0f/%.0f"},
    {983, u"+"},
    {1092, u"Done"},
    {1093, u"In progress"},
    {1283, u"%d"},
    {1377, u"Not started"},
    {444, u"The benchmark was stopped before the end of the runs."},
    {1280, u"Screenshot saved: %1"},
    {1300, u"Click a check box to switch it, choose a radio button with the arrow keys and scroll the list "
           u"with the mouse wheel."},
    // The marker board's lines, each with an entry's name.
    {1450, u"New errand: %s"},
    {1451, u"Errand details: %s"},
    {1452, u"Errand done: %s"},
    // The entry tracker's and the destination window's texts.
    {1172, u"Follow this errand instead of %s?"},
    {1284, u"Level %d"},
    {1368, u"Marked on the map of %s"},
    {1436, u"%s: fare %d"},
    {1453, u"Errand dropped: %s"},
    // The server prompts' titles, column headers, captions and value formats.
    {817, u"Your answer"},
    {818, u"A number"},
    {829, u"Choices"},
    {830, u"Name"},
    {1008, u"Level"},
    {1009, u"High"},
    {1010, u"Middle"},
    {1011, u"Low"},
    {1046, u"Errands"},
    {1047, u"Priority"},
    {1048, u"Errand"},
    {1072, u"Reward"},
    {1073, u"Days"},
    {1074, u"Bonus"},
    {1075, u"Rank"},
    {1076, u"Items"},
    {1088, u"Your reward"},
    {1089, u"Choose an item"},
    {1177, u"Title"},
    {1281, u"%d"},
    {1282, u"%d (%s)"},
    {1412, u"%d days"},
    // The skill slots and skill lists: refusals, learned and slotted skills, level names, the
    // category lists' titles and counts, and the target action's texts.
    {143, u"Skills"},
    {144, u"Passive skills"},
    {145, u"Crafts"},
    {146, u"Special skills"},
    {252, u"The skill is not ready yet."},
    {253, u"That target cannot be chosen."},
    {475, u"Learned %s."},
    {519, u"No skill selected"},
    {908, u"The action has ended."},
    {909, u"Learn a skill for this target first."},
    {1041, u"No skill fits this target."},
    {1094, u"%s (%d)"},
    {1096, u"%d skills"},
    {1179, u"%s I"},
    {1180, u"%s II"},
    {1181, u"%s III"},
    {1182, u"%s IV"},
    {1183, u"%s V"},
    {1235, u"%s was put into the slot bar."},
    {1236, u"%s was taken off the slot bar."},
};

const std::map<int, std::u16string> kTable4 = {
    {0, u"Connection to the server was lost."},
    {1, u"The request could not be processed."},
    {2, u"Please wait a moment."},
    {3, u"There is nothing on the board for that."},
};

// Lists: the entry names the first of a run of strings and its value counts them.
const std::map<int, std::vector<std::u16string>> kTable1Lists = {
    {141, {u"Options", u"More options", u"Key configuration", u"Gamepad", u"Logout"}},
    {142, {u"Control type", u"Camera follow", u"Sensitivity", u"Smoothing", u"Click", u"Horizontal speed",
           u"Vertical speed", u"Invert vertical", u"Invert horizontal", u"Move delay", u"Camera", u"",
           u"Mini map", u"Chat window", u"Key set", u"Numeric keypad", u"Speech balloons", u"Balloon time",
           u"Names", u"Name distance", u"Marks", u"Status marks", u"Name plate size", u"Item confirmation",
           u"Item tooltip", u"Info card", u"Compare items", u"", u"", u"", u"System messages to log", u"",
           u"Resolution", u"Brightness", u"Gamma", u"Post effect", u"Glare", u"", u"", u"Camera distance",
           u"Character range", u"", u"Graphics quality", u"Other characters", u"Scattering",
           u"Engine detail", u"Field detail", u"Optional effects", u"Music", u"Music volume", u"Sound",
           u"Effects", u"Interface", u"Ambient", u"Footsteps", u"Voices", u"Monsters", u"Effect count",
           u"Targeting", u"Name plates", u"Party names", u"", u"Chat style"}},
    {143, {u"Play", u"Control", u"Interface", u"Display", u"Items", u"Screen", u"Graphics", u"Music",
           u"Sound"}},
    {149, {u"Follow", u"Zoom", u"Rotate"}},
    {150, {u"Smooth", u"Snap"}},
    {151, {u"Off", u"On"}},
    {152, {u"None", u"Bloom", u"HDR"}},
    {153, {u"Type A", u"Type B"}},
    {154, {u"Low", u"Medium", u"High"}},
    {155, {u"Set 1", u"Set 2"}},
    {156, {u"Standard", u"Low", u"High"}},
    {157, {u"Off", u"On"}},
    {158, {u"Say", u"Party", u"Guild", u"Shout", u"Trade"}},
    {159, {u"Whisper", u"System", u"Notice", u"Team", u"Other"}},
    {160, {u"None", u"Simple", u"Normal", u"Full"}},
    {161, {u"Small", u"Normal", u"Large"}},
    {300, {u"Off", u"Quiet", u"Normal"}},
    {306, {u"Low", u"Standard", u"High", u"Highest"}},
    {307, {u"Players", u"Monsters"}},
    {308, {u"Party", u"Guild", u"Title"}},
    {309, {u"Own", u"Others"}},
    {310, {u"Quest", u"Shop", u"Battle", u"Target", u"Rank"}},
    {311, {u"Effects", u"Interface", u"Ambient"}},
    {312, {u"Footsteps", u"Voices", u"Monsters"}},
    {369, {u"Enemies", u"Hostile", u"All"}},
    {370, {u"Plain", u"Framed", u"Shaded"}},
    {379, {u"Small", u"Normal", u"Large"}},
    {425, {u"Off", u"Low", u"High"}},
};

// Table 3's lists: the names of the list window's three groups.
const std::map<int, std::vector<std::u16string>> kTable3Lists = {
    {574, {u"Inventory", u"Equipment", u"Skills", u"Quests", u"Map", u"Party", u"Guild", u"Friends", u"Mail"}},
    {575, {u"Say", u"Party", u"Guild", u"Shout", u"Trade", u"Whisper", u"System", u"Notice", u"Team", u"",
           u"Log"}},
    {576, {u"Players", u"Party", u"Guild", u"Shops", u"Quests", u"Monsters", u"Items", u"Pets", u"Titles",
           u"Ranks"}},
};

// The key actions' labels (text table 1), named after the actions.
const std::map<int, std::u16string> kActionLabels = {
    {4, u"Move Forward"},
    {5, u"Move Backward"},
    {6, u"Turn Left"},
    {7, u"Turn Right"},
    {8, u"Stride Left"},
    {9, u"Stride Right"},
    {10, u"Toggle Rallu Strafe"},
    {11, u"Autorun"},
    {12, u"Toggle Walk Run"},
    {13, u"Camera Zoomin"},
    {14, u"Camera Zoomout"},
    {15, u"Camera1 Rotate Left"},
    {16, u"Camera1 Rotate Right"},
    {17, u"Camera1 Rotate Up"},
    {18, u"Camera1 Rotate Down"},
    {19, u"Camera Reset"},
    {20, u"Target Select Next"},
    {21, u"Target Select Prev"},
    {22, u"Target Select Nearest"},
    {23, u"Target Select Left"},
    {24, u"Target Select Right"},
    {25, u"Target Select Prev Lockon"},
    {26, u"Target Select Self"},
    {27, u"Target Select Party Member1"},
    {28, u"Target Select Party Member2"},
    {29, u"Target Select Party Member3"},
    {30, u"Target Select Party Member4"},
    {31, u"Target Select Cycle Next Type"},
    {32, u"Target Type All"},
    {33, u"Target Type PC"},
    {34, u"Target Type Enemy"},
    {35, u"Target Type NPC"},
    {36, u"Target Type Object"},
    {37, u"Target Type Loot"},
    {38, u"Target Type Custom"},
    {39, u"Target Assist"},
    {40, u"Target Action"},
    {41, u"Target Follow"},
    {42, u"Activate Chat"},
    {43, u"Display Equip"},
    {44, u"Display Skill"},
    {45, u"Display Skill Proficiency"},
    {46, u"Display Bag"},
    {47, u"Display Bag D"},
    {48, u"Display Bag1"},
    {49, u"Display Bag2"},
    {50, u"Display Party"},
    {51, u"Display Raid"},
    {52, u"Display Raid Simple"},
    {53, u"Display Quest Log"},
    {54, u"Display Self Profile"},
    {55, u"Display Minimap"},
    {56, u"Display Large Map"},
    {57, u"Activate Skill1"},
    {58, u"Activate Skill2"},
    {59, u"Activate Skill3"},
    {60, u"Activate Skill4"},
    {61, u"Activate Skill5"},
    {62, u"Activate Skill6"},
    {63, u"Activate Skill7"},
    {64, u"Activate Skill8"},
    {65, u"Activate Skill9"},
    {66, u"Activate Skill10"},
    {67, u"Activate Skill Set1"},
    {68, u"Activate Skill Set2"},
    {69, u"Activate Skill Set3"},
    {70, u"Activate Skill Set4"},
    {71, u"Activate Skill Set5"},
    {72, u"Activate Skill Set6"},
    {73, u"Activate Skill Set7"},
    {74, u"Activate Skill Set8"},
    {75, u"Activate Skill Set Prev"},
    {76, u"Activate Skill Set Next"},
    {77, u"Display Macro Editor"},
    {78, u"Display Macro Slot"},
    {79, u"Display Clan Manager"},
    {80, u"Display Skirmish Info"},
    {81, u"Use Macro In Slot1"},
    {82, u"Use Macro In Slot2"},
    {83, u"Use Macro In Slot3"},
    {84, u"Use Macro In Slot4"},
    {85, u"Use Macro In Slot5"},
    {86, u"Use Macro In Slot6"},
    {87, u"Use Macro In Slot7"},
    {88, u"Use Macro In Slot8"},
    {89, u"Use Macro In Slot9"},
    {90, u"Use Macro In Slot10"},
    {91, u"Display Quick Item"},
    {92, u"Display System Menu"},
    {93, u"Display Siege WConstruct"},
    {94, u"Display War Building Construct"},
    {95, u"Display Party Member Info"},
    {96, u"Display Invite Request Mgmt"},
    {97, u"Display Search"},
    {98, u"Toggle PCState LFM"},
    {99, u"Toggle PCState WTS"},
    {100, u"Toggle PCState WTB"},
    {101, u"Toggle PCState Private"},
    {102, u"Toggle PCState AFK"},
    {103, u"Display PCState Setting"},
    {104, u"Use Quick Item Slot1"},
    {105, u"Use Quick Item Slot2"},
    {106, u"Use Quick Item Slot3"},
    {107, u"Use Quick Item Slot4"},
    {108, u"Activate Slash Chat"},
    {109, u"Reply Prev Tell"},
    {110, u"Activate Macro Set1"},
    {111, u"Activate Macro Set2"},
    {112, u"Activate Macro Set3"},
    {113, u"Activate Macro Set4"},
    {114, u"Activate Macro Set5"},
    {115, u"Activate Macro Set6"},
    {116, u"Activate Macro Set7"},
    {117, u"Activate Macro Set8"},
    {118, u"Activate Macro Set9"},
    {119, u"Activate Macro Set10"},
    {120, u"Activate Macro Set Prev"},
    {121, u"Activate Macro Set Next"},
    {122, u"Toggle Hide All Win"},
    {284, u"Activate Chat Tell Channel"},
    {285, u"Activate Chat Say Channel"},
    {286, u"Activate Chat Shout Channel"},
    {287, u"Activate Chat Party Channel"},
    {288, u"Activate Chat Raid Channel"},
    {289, u"Activate Chat Clan Channel"},
    {290, u"Activate Chat Force Channel"},
    {291, u"Activate Chat Trade Channel"},
    {292, u"Activate Chat Recruit Channel"},
    {313, u"Activate Offcast Skill1"},
    {314, u"Activate Offcast Skill2"},
    {315, u"Activate Offcast Skill3"},
    {316, u"Activate Offcast Skill4"},
    {317, u"Activate Offcast Skill5"},
    {318, u"Activate Offcast Skill6"},
    {319, u"Activate Offcast Skill7"},
    {320, u"Activate Offcast Skill8"},
    {321, u"Activate Offcast Skill9"},
    {322, u"Activate Offcast Skill10"},
    {346, u"Display Ignore List"},
    {347, u"Display Friend List"},
    {357, u"Display Quest History"},
    {360, u"Display Durability Win"},
    {362, u"Toggle Position Info"},
    {372, u"Display General Affinity"},
    {374, u"Auto Fill Tgt Tell"},
    {377, u"Item Tooltip Details"},
    {378, u"Skill Tooltip Details"},
    {381, u"Screen Shot Type A"},
    {382, u"Screen Shot Type B"},
    {383, u"Screen Shot Type C"},
    {385, u"PCVendor Self"},
    {388, u"Display Force Mission"},
    {390, u"Activate Formation Skill1"},
    {391, u"Activate Formation Skill2"},
    {392, u"Activate Formation Skill3"},
    {405, u"Shortcut Win Focus Lock"},
    {406, u"Activate Next Win"},
    {407, u"Activate Prev Win"},
    {408, u"Toggle Command Menu"},
    {409, u"Toggle Field Focus"},
    {410, u"Target RClick Menu"},
    {411, u"Activate Next Slot Win"},
    {412, u"Activate Prev Slot Win"},
};

// The key names of table 1, one per key code from 0, stored as consecutive strings after
// entry 273, whose value is their count.
std::vector<std::u16string> KeyNames()
{
    static const char16_t* const kLow[] = {
        u"", u"Esc", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0", u"-", u"=", u"Back", u"Tab",
        u"Q", u"W", u"E", u"R", u"T", u"Y", u"U", u"I", u"O", u"P", u"[", u"]", u"Enter", u"Ctrl", u"A", u"S",
        u"D", u"F", u"G", u"H", u"J", u"K", u"L", u";", u"'", u"`", u"Shift", u"\\", u"Z", u"X", u"C", u"V",
        u"B", u"N", u"M", u",", u".", u"/", u"Right Shift", u"Num *", u"Alt", u"Space", u"Caps Lock", u"F1",
        u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"Num Lock", u"Scroll Lock", u"Num 7",
        u"Num 8", u"Num 9", u"Num -", u"Num 4", u"Num 5", u"Num 6", u"Num +", u"Num 1", u"Num 2", u"Num 3",
        u"Num 0", u"Num .", u"Key 84", u"F11", u"F12"};
    std::vector<std::u16string> names(std::begin(kLow), std::end(kLow));
    while (names.size() < 145) {
        const std::string n = "Key " + std::to_string(names.size());
        names.emplace_back(n.begin(), n.end());
    }
    return names;
}

// Table 1's lists: the option and menu lists above, with the key names after entry 273.
std::map<int, std::vector<std::u16string>> Table1Lists()
{
    std::map<int, std::vector<std::u16string>> lists = kTable1Lists;
    lists[273] = KeyNames();
    return lists;
}

// Entry values of table 1: 136 counts the word-character sets that start there.
const std::map<int, uint16_t> kTable1Params = {
    {136, 1},
};

// The texts with the key actions' labels added where the table holds no text of its own.
std::map<int, std::u16string> WithActionLabels(std::map<int, std::u16string> texts)
{
    for (const auto& a : kActionLabels)
        texts.emplace(a.first, a.second);
    return texts;
}

// Entries 0..highest key; gaps are empty texts sharing one string.
std::vector<uint8_t> TextTable(int table, const std::map<int, std::u16string>& texts,
                               const std::map<int, uint16_t>& params = {},
                               const std::map<int, std::vector<std::u16string>>& lists = {})
{
    TextTableSpec spec = MakeTextTableSpec(table, {u""});
    int count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    if (!lists.empty() && lists.rbegin()->first + 1 > count)
        count = lists.rbegin()->first + 1;
    spec.entries.assign(static_cast<size_t>(count), TextTableEntry{0, 0});
    for (const auto& t : texts) {
        spec.entries[static_cast<size_t>(t.first)].stringNumber = static_cast<uint16_t>(spec.strings.size());
        spec.strings.push_back(t.second);
    }
    for (const auto& l : lists) {
        spec.entries[static_cast<size_t>(l.first)] = {static_cast<uint16_t>(spec.strings.size()),
                                                      static_cast<uint16_t>(l.second.size())};
        for (const std::u16string& text : l.second)
            spec.strings.push_back(text);
    }
    for (const auto& p : params)
        if (p.first < count)
            spec.entries[static_cast<size_t>(p.first)].param = p.second;
    for (const auto& l : lists) {
        if (l.first >= count)
            continue;
        TextTableEntry& entry = spec.entries[static_cast<size_t>(l.first)];
        entry.stringNumber = static_cast<uint16_t>(spec.strings.size());
        entry.param = static_cast<uint16_t>(l.second.size());
        spec.strings.insert(spec.strings.end(), l.second.begin(), l.second.end());
    }
    return WriteTextTable(spec);
}

DataRow Row(std::vector<int32_t> keys, std::vector<DataCell> cells) { return DataRow{std::move(keys), std::move(cells)}; }

DataCell I(int32_t v) { return DataCell::MakeInt(v); }
DataCell T(const std::u16string& v) { return DataCell::MakeText(v); }

bool Table(uint32_t keyColumns, std::vector<DataRow> rows, std::vector<uint8_t>& out, std::string& error,
           std::vector<DataRow> more = {})
{
    DataTableSpec spec;
    spec.keyColumns = keyColumns;
    spec.rows = std::move(rows);
    spec.rows.insert(spec.rows.end(), more.begin(), more.end());
    return WriteDataTable(spec, out, error);
}

// The channelled skill: a hostile target in range 12 (as the slash), column 17 set so that its
// use joins caster and target by a beam.
DataRow ChannelSkillRow()
{
    std::vector<DataCell> cells = {I(0), I(12), I(0), I(2), I(0), I(0), DataCell::MakeByte(3)};
    cells.resize(18, I(0));
    cells[17] = I(1);
    return Row({kSampleChannelSkill}, cells);
}

bool BuildMaster(std::vector<uint8_t>& master, std::string& error)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t;
    // Skills: column 0 range-bonus flag, 1 range, 2 unused, 3 category code (class), 4 unused,
    // 5 single-level flag, 6 target kind (1 self, 2 any actor, 3 hostile actor, 4 a point),
    // 9 objects may be targeted, 17 the skill is channelled (a beam joins caster and target and
    // no condition effects show; set only on the channelled skill). A row stores every column up
    // to the last one read: a cell past a row's own offsets would be read from whatever bytes
    // follow them.
    const DataCell kind1 = DataCell::MakeByte(1), kind2 = DataCell::MakeByte(2), kind3 = DataCell::MakeByte(3),
                   kind4 = DataCell::MakeByte(4);
    auto skill = [&](std::vector<DataCell> cells) {
        cells.resize(18, I(0));
        return cells;
    };
    if (!Table(1, {Row({1001}, skill({I(1), I(12), I(0), I(2), I(0), I(0), kind3, I(0), I(0), I(0)})),
                   Row({1002}, skill({I(0), I(30), I(0), I(52), I(0), I(1), kind1, I(0), I(0), I(0)})),
                   Row({2001}, skill({I(0), I(5), I(0), I(8), I(0), I(0), kind2, I(0), I(0), I(1)})),
                   Row({2002}, skill({I(0), I(7), I(0), I(10), I(0), I(0), kind4, I(0), I(0), I(0)})), ChannelSkillRow()},
               t, error, SampleRecipeSkillRows()))
        return false;
    tables.emplace_back(0xFD38E805u, t);
    // Skill levels: keys (skill id, level); column 1 the cast time in tenths of a second, column 3
    // the wait the other slots share after a use, column 7 required value, column 8 category code.
    std::vector<DataRow> levels;
    for (int level = 0; level <= 3; ++level)
        levels.push_back(Row({1001, level}, {I(0), I(10 + level * 5), I(0), I(2), I(0), I(0), I(0),
                                             DataCell::MakeByte(uint8_t(level * 5)), DataCell::MakeByte(2)}));
    levels.push_back(Row({1001, 5}, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), DataCell::MakeByte(40), DataCell::MakeByte(2)}));
    // Skill 1002 has a single level: its level-1 row serves every level, its level-0 row none.
    levels.push_back(Row({1002, 0}, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), DataCell::MakeByte(1), DataCell::MakeByte(3)}));
    levels.push_back(Row({1002, 1}, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), DataCell::MakeByte(9), DataCell::MakeByte(3)}));
    if (!Table(2, std::move(levels), t, error))
        return false;
    tables.emplace_back(0x4CCE3371u, t);
    // Skill texts: column 0 the name, column 1 a description.
    if (!Table(1, {Row({1001}, {T(u"Slash"), T(u"A quick cut.")}),
                   Row({1002}, {T(u"Guard"), T(u"NULL")}),
                   Row({2001}, {T(u"First Aid"), T(u"Restores a little health.")})},
               t, error, SampleRecipeSkillTextRows()))
        return false;
    tables.emplace_back(0xE3347FA5u, t);
    // Row 7 names a reward of the server's value sheet (column 0 its name).
    // Rows 1, 2 and 51 name the own player's codes.
    if (!Table(1, {Row({1}, {T(u"Swordplay")}), Row({2}, {T(u"Shieldwork")}), Row({7}, {T(u"Silver")}),
                   Row({51}, {T(u"Herbalism")}), Row({1001}, {I(1)}), Row({1002}, {I(2)}), Row({2001}, {I(3)})},
               t, error))
        return false;
    tables.emplace_back(0x9E766DBEu, t);
    // Titles of the server's value sheet: columns 0 and 1 are joined. The same rows name the clan
    // emblems: row 3 the fourth run's clan, rows 11 to 14 the emblems a new clan may choose.
    if (!Table(1, {Row({1}, {T(u"Harbour"), T(u" hand")}), Row({2}, {T(u"Net"), T(u" mender")}),
                   Row({3}, {T(u"Gull"), T(u" & Oar")}), Row({11}, {T(u"Anchor"), T(u" Red")}),
                   Row({12}, {T(u"Anchor"), T(u" Blue")}), Row({13}, {T(u"Wave"), T(u" Gold")}),
                   Row({14}, {T(u"Wave"), T(u" Grey")})},
               t, error))
        return false;
    tables.emplace_back(0xD12EA0A9u, t);
    // Restrictions of the restricted skills (class 101 to 105), by restriction key: column 0 the one
    // skill the key allows, column 1 non-zero when it allows them all.
    if (!Table(1, {Row({1}, {I(0), I(1)}), Row({2}, {I(1002), I(0)})}, t, error))
        return false;
    tables.emplace_back(0xB8973A6Eu, t);
    // Skill effects of scene events and conditions: column 5 the first effect and column 6 its
    // point set, column 20 the second and column 21 its point set; both sit on the chest (point
    // set 5, the one the talkers' template has). Columns 7 and 22 name no further effect.
    std::vector<DataCell> effects(23, I(0));
    effects[5] = I(3001);
    effects[6] = I(5);
    effects[20] = I(3002);
    effects[21] = I(5);
    // The runs' cast skill: column 0 its hit motion (index 42 of the action motions, a flinch);
    // skill 101 leaves a condition whose column 4 holds a stance (index 43) while it lasts, and
    // whose condition of type 1 shows the blue flash 2082 on the chest's point set (columns 1
    // and 2), timed by the strike's row (motion index 41, column 0).
    std::vector<DataCell> castSkill(23, I(0));
    castSkill[0] = I(42);
    std::vector<DataCell> stanceSkill(23, I(0));
    stanceSkill[0] = I(41);
    stanceSkill[1] = I(2082);
    stanceSkill[2] = I(5);
    stanceSkill[4] = I(43);
    // The channelled skill names no extra effect along its beam (column 5): the sample effects
    // are laid out in world units, and the extra is stretched by the beam's length.
    std::vector<DataCell> channelSkill(23, I(0));
    if (!Table(1, {Row({100}, castSkill), Row({101}, stanceSkill), Row({kSampleChannelSkill}, channelSkill),
                   Row({1001}, effects)},
               t, error))
        return false;
    tables.emplace_back(0xCCCDE191u, t);
    // Actions: 0 the plain blow; 100 the cast skill, raising the hands (motion index 40) and
    // striking with the result (index 41, column 19); while it is cast, the caster glows with the
    // light of effect 2116 (column 1, on point set 1 of column 2).
    std::vector<DataCell> castAction(23, I(0));
    castAction[0] = I(40);
    castAction[1] = I(2116);
    castAction[2] = I(1);
    castAction[19] = I(41);
    // With a flight time in its result, the cast shoots a bolt at its target: head 2009, body 1,
    // from the caster's point set 2 (the right hand).
    castAction[6] = I(2009);
    castAction[7] = I(1);
    castAction[8] = I(2);
    // Action 2 is the scene play's gesture: the motion (group 321, id 6) of raised hands.
    // The channelled action raises the hands and strikes like the cast; its beam is of kind
    // definition 2028 (column 6) from the caster's right hand (column 8).
    std::vector<DataCell> channelAction(23, I(0));
    channelAction[0] = I(40);
    channelAction[6] = I(kSampleBeamKindDefinition);
    channelAction[8] = I(kSampleChannelPointSet);
    channelAction[19] = I(41);
    if (!Table(1, {Row({0}, std::vector<DataCell>(23, I(0))), Row({1}, {I(0), T(u"Scene event")}),
                   Row({2}, {I(321), I(6)}), Row({100}, castAction), Row({kSampleChannelSkill}, channelAction)},
               t, error))
        return false;
    tables.emplace_back(0x6620AE8Eu, t);
    // Scene plays: value 4, the first talker's challenge in the first run, plays action 2 with no
    // effect command.
    if (!WriteScenePlayTable({{4, 2, 0}}, t, error))
        return false;
    tables.emplace_back(0xCE383613u, t);
    // Action groups: group 1 holds the cast skill (column 11); a start of variant 2 keeps the
    // end effect of column 2.
    std::vector<DataCell> group(14, I(0));
    group[2] = I(3001);
    group[11] = I(100);
    // Group 1 is also the raid's formation 1: its three group skills are columns 11 to 13.
    group[12] = I(1001);
    group[13] = I(2001);
    if (!Table(1, {Row({1}, group)}, t, error))
        return false;
    tables.emplace_back(0xA86EF228u, t);
    // Formation names, keyed by formation: column 0 the name, column 2 its description.
    if (!Table(1, {Row({1}, {T(u"Wedge"), I(0), T(u"The group closes up behind its leader.")})}, t, error))
        return false;
    tables.emplace_back(0x2E474B1Cu, t);
    // Actor classes: keys (class code, class sub-id, value, kind); the rows of motion indices 40
    // and 41 time an action's effects in frames (columns 0, 1, 3, 4, 5).
    if (!Table(4, {Row({3, 1, 1, 0}, {I(100)}), Row({3, 1, 2, 0}, {I(101)}),
                   Row({3, 1, 40, 0}, {I(20), I(60), I(0), I(10), I(30), I(50)}),
                   Row({3, 1, 41, 0}, {I(12), I(30), I(0), I(12), I(18), I(30)})},
               t, error))
        return false;
    tables.emplace_back(0xE4C0FFA5u, t);
    // Model table: the looks the runs use, with shape weight (column 2) and scale (column 3).
    if (!Table(1, {Row({700}, {I(0), I(0), I(100), I(110)}), Row({912}, {I(0), I(0), I(95), I(100)})}, t, error))
        return false;
    tables.emplace_back(0xB1773F98u, t);
    // Item table: item codes of the looks, their item id in column 32; column 0 the item icon
    // (UI image 414 + n) and column 2 non-zero where a count is shown. Items 1 and 2 are look
    // codes; the server's item prompts offer the sample items.
    auto item = [](int32_t id, int32_t icon) {
        std::vector<DataCell> cells(32, I(0));
        cells[0] = I(icon);
        cells[2] = I(1);
        cells.push_back(I(id));
        return cells;
    };
    // The sample items 101..108 (AddSampleItemTables) beside the two look codes.
    {
        DataTableSpec spec;
        spec.rows = {Row({1}, item(686, 2)), Row({2}, item(4101, 3))};
        AddSampleItemRows(spec);
        if (!WriteDataTable(spec, t, error))
            return false;
    }
    tables.emplace_back(0x03433C54u, t);
    if (!AddSampleItemTables(tables, error))
        return false;
    // Clans: the emblem number shown beside a member's name; rows 11 to 14 (column 1) list one
    // entry under each of the categories 1 to 4.
    // Row 3 is the emblem of the clan the fourth run's own clan stands in a relation with.
    if (!Table(1, {Row({1}, {I(3)}), Row({3}, {I(5)}), Row({11}, {I(1), I(1)}), Row({12}, {I(2), I(2)}),
                   Row({13}, {I(3), I(3)}), Row({14}, {I(4), I(4)})},
               t, error))
        return false;
    tables.emplace_back(0xC9179539u, t);
    if (!AddSampleStorageTables(tables, error) || !AddSampleVoiceTable(tables, error))
        return false;
    // The marker board's entries, keyed by entry id - 0xC000: column 0 an order value, 1 a value,
    // 2 the name, 3 the group key.
    if (!Table(1, {Row({1}, {I(20), I(1), T(u"Harbour errand"), I(7)}),
                   Row({2}, {I(10), I(2), T(u"Lost net"), I(7)}), Row({3}, {I(15), I(1), T(u"Missing crate"), I(7)}),
                   Row({4}, {I(5), I(2), T(u"Torn sail"), I(7)})},
               t, error))
        return false;
    tables.emplace_back(0x395E9CA6u, t);
    // The order of a server's text list, keyed by a text's low byte: column 1 -1 for the first
    // group, column 2 the order of the others.
    // Column 0 names the order in the server's table prompt.
    if (!Table(1, {Row({1}, {T(u"Urgent"), I(-1), I(0)}), Row({2}, {T(u"Soon"), I(5), I(2)}),
                   Row({3}, {T(u"Later"), I(5), I(1)})},
               t, error))
        return false;
    tables.emplace_back(0xC36D023Fu, t);
    if (!AddSampleMapTables(tables, error))
        return false;
    if (!AddSampleRecipeTables(tables, error))
        return false;
    if (!AddSampleMatchTables(tables, error))
        return false;
    if (!AddSampleMatchMapTables(tables, error))
        return false;
    if (!AddSampleClanRelationTables(tables, error))
        return false;
    if (!AddWorldNoticeTables(tables, error))
        return false;
    if (!AddSampleMissionPanelTables(tables, error))
        return false;
    if (!AddSampleEntryTrackerTables(tables, error))
        return false;
    return WriteMasterTable(tables, master, error);
}

} // namespace

void AddSampleTextsAndTables(CDataFolderWriter& writer)
{
    SampleTexts table1 = WithActionLabels(kTable1), table3 = kTable3;
    SampleTextLists lists3 = kTable3Lists;
    AddPopupTexts(table1, table3, lists3);
    SampleTexts table4 = kTable4;
    std::vector<TextIndexRecord> index = {{1, 0, 2}, {2, 1, 1}, {3, 2, 1}, {3200, 3, 1}};
    AddInventoryTexts(table3, table4, index);
    AddStatusTexts(table1, table3);
    AddItemTooltipTexts(table3, lists3);
    AddPartyTexts(table3, table4, index);
    AddRaidTexts(table3);
    AddWorldNoticeTexts(table3);
    AddFriendTexts(table3, table4, index);
    AddStorageTexts(table3, table4, index);
    AddTradeTexts(table3, table4, index);
    AddRecipeTexts(table3, table4, index);
    AddClanTexts(table3, table4, index);
    AddClanRelationTexts(table3, lists3, table4, index);
    AddMatchTexts(table3, lists3);
    AddMatchMapTexts(table3);
    SampleTextLists1 lists1 = Table1Lists();
    AddIgnoreAndMacroTexts(table1, lists1, table3, table4, index);
    AddMissionPanelTexts(table3, lists3, lists1);
    writer.AddFile(0x03080001, TextTable(1, table1, kTable1Params, lists1));
    writer.AddFile(0x03080002, TextTable(2, kTable2));
    writer.AddFile(0x03080003, TextTable(3, table3, {}, lists3));
    writer.AddFile(0x03080004, TextTable(4, table4));
    writer.AddFile(0x03080005, WriteTextIndex(index));
    std::vector<uint8_t> master;
    std::string error;
    if (BuildMaster(master, error))
        writer.AddFile(0x04030001, master, true);
}

} // namespace tools
