#pragma once
// The combat notice feed: the notices the score window receives during a run become numbers
// over the actors they concern, in the on-screen message list (the floating texts).
#include "Client/Base/TaskMessage.h"

class CFloatingTexts;

// Notice kinds 2 and 4 (payload word 0) carry a result between two actors: ids in payload words
// 1 and 2, for kind 2 the value in word 4 and the event code in the low byte of word 3, for kind
// 4 the value in word 5 and the code in the low byte of word 4. The message list's result table
// turns the code into what is shown (code 26 swaps the ids' roles) and drops codes it does not
// list; other kinds are dropped.
void ForwardNoticeToMessageList(const S_TASK_MESSAGE& notice, CFloatingTexts& list);
