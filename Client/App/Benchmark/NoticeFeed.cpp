/*
 * Turns a combat notice into one floating text entry, picking the payload words that hold the
 * value and the code by the notice's kind.
 */
#include "Client/App/Benchmark/NoticeFeed.h"

#include "Client/Visual/Overlay/FloatingTexts.h"

namespace {

constexpr TaskPayloadWord kStrikeNotice = 2;
constexpr TaskPayloadWord kSkillResultNotice = 4;

int32_t Word(const S_TASK_MESSAGE& msg, int i)
{
    return static_cast<int32_t>(msg.anParam[i]);
}

} // namespace

void ForwardNoticeToMessageList(const S_TASK_MESSAGE& notice, CFloatingTexts& list)
{
    int valueWord = 0;
    int codeWord = 0;
    if (notice.anParam[0] == kStrikeNotice) {
        valueWord = 4;
        codeWord = 3;
    } else if (notice.anParam[0] == kSkillResultNotice) {
        valueWord = 5;
        codeWord = 4;
    } else {
        return;
    }
    // A word of 0x31A gives 0x1A, which is code 26; the higher bits are ignored.
    const int32_t code = Word(notice, codeWord) & 0xFF;
    list.AddCombatResult(Word(notice, 1), Word(notice, 2), Word(notice, valueWord), code);
}
