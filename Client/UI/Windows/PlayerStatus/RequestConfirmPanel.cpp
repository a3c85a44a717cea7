#include "Client/UI/Windows/PlayerStatus/RequestConfirmPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"

namespace {
constexpr int32_t kNone = -1;
// The cost rows; a row is picked by the request and the choice state.
constexpr int32_t kRows[5][4] = {
    {30, 10, 10, kNone},
    {kNone, kNone, kNone, kNone},
    {75, 10, 10, kNone},
    {300, 50, 50, 50},
    {kNone, kNone, kNone, kNone},
};
constexpr int32_t kCommandFirst = 0x60008;
constexpr int32_t kCommandSecond = 0x60009;
} // namespace

S_REQUEST_CONFIRM_FILL MakeRequestConfirmFill(int32_t command, bool stateFlag, bool choiceFlag2)
{
    S_REQUEST_CONFIRM_FILL fill;
    fill.nCommand = command;
    int row = 0;
    if (command == kCommandFirst) {
        fill.nTextId = 810;
        row = stateFlag ? 0 : 2;
    } else if (command == kCommandSecond) {
        fill.nTextId = 809;
        row = !choiceFlag2 ? 3 : (stateFlag ? 1 : 4);
    }
    for (int i = 0; i < 4; ++i)
        fill.anValues[i] = kRows[row][i];
    return fill;
}

void FormatRequestConfirmLabel(wchar_t* out, size_t capacity, int index, int32_t value)
{
    if (value < 0)
        FormatText(out, capacity, GetText3(954));
    else
        FormatText(out, capacity, GetText3(index == 0 ? 815 : 816), value);
}
