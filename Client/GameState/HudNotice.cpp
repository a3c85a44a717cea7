#include "Client/GameState/HudNotice.h"

namespace {

struct S_NOTICE_SHAPE {
    S_TASK_ADDRESS target;
    int8_t words[5];   // record words for payload words 1 to 5; -1: none
};

// By type 1 to 11.
const S_NOTICE_SHAPE kShapes[11] = {
    {kTaskHudRoot, {3, -1, -1, -1, -1}},
    {kTaskBenchmarkScore, {0, 1, 3, 4, -1}},
    {kTaskBenchmarkScore, {0, 1, -1, -1, -1}},
    {kTaskBenchmarkScore, {0, 1, 2, 3, 4}},
    {kTaskBenchmarkScore, {0, 1, 2, 3, 4}},
    {kTaskBenchmarkScore, {1, 2, -1, -1, -1}},
    {kTaskBenchmarkScore, {1, 2, 3, -1, -1}},
    {kTaskBenchmarkScore, {0, 2, 3, -1, -1}},
    {kTaskHudRoot, {0, 1, 2, -1, -1}},
    {kTaskHudRoot, {2, 4, -1, -1, -1}},
    {kTaskBenchmarkScore, {0, 1, 2, 4, -1}},
};

} // namespace

bool MakeNoticeMessage(const int32_t* record, int32_t controllerId, int32_t type, S_TASK_MESSAGE& out)
{
    if (type < 1 || type > 11)
        return false;
    const S_NOTICE_SHAPE& shape = kShapes[type - 1];
    // Built in place: every skill result makes one, and a copy of a record written field by
    // field reads the fields back before they have landed.
    out = S_TASK_MESSAGE(shape.target, TASK_KIND_DATA, controllerId);
    out.anParam[0] = type;
    for (int i = 0; i < 5; ++i)
        out.anParam[1 + i] = shape.words[i] < 0 ? 0 : record[shape.words[i]];
    out.anParam[6] = 0;
    return true;
}

bool BuildNoticeMessage(S_TASK_MESSAGE& out, int32_t type, const int32_t* record)
{
    return MakeNoticeMessage(record, kHudNoticeKeptController, type, out);
}

void SendNoticeMessage(int32_t type, const int32_t* record, bool atOnce)
{
    S_TASK_MESSAGE msg;
    if (!MakeNoticeMessage(record, kHudNoticeSentController, type, msg))
        return;
    if (atOnce)
        SendTaskMessage(msg);
    else
        PostTaskMessage(msg);
}
