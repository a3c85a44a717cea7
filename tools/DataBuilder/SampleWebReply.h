#pragma once
// The sample web server's authentication reply for a given server date: three dated worlds (one
// without end, one ending that day, one past) and two notice texts, the second in two pieces.
#include "tools/DataWriters/Web/WebReplyWriter.h"

namespace tools {

S_WEB_REPLY_DESC MakeSampleWebReply(int year, int month, int day);

} // namespace tools
