#pragma once
// The sample web server's authentication reply for a given server date: three dated worlds (one
// without end, one ending that day, one past) and two notice texts, the second in two pieces.
// The builder also writes it, dated the day it runs, into the Data folder for the login-flow
// tests' web server; the program itself never reads that file.
#include "tools/DataWriters/Web/WebReplyWriter.h"

#include <string>

namespace tools {

// The reply file's place below the output folder.
constexpr char kSampleWebReplyFile[] = "Data/Web/AuthReply.txt";

S_WEB_REPLY_DESC MakeSampleWebReply(int year, int month, int day);

// Writes the reply dated today (UTC) to <root>/kSampleWebReplyFile; false with the reason.
bool WriteSampleWebReplyFile(const std::string& root, std::string& error);

} // namespace tools
