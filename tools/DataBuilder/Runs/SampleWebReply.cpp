/*
 * Makes a sample web reply for a given date and saves it as a text file. WriteSampleWebReplyFile
 * reads the clock and passes the UTC date through MakeSampleWebReply and BuildWebReplyText;
 * MakeSampleWebReply itself depends only on its arguments, so a fixed date gives a repeatable
 * reply.
 */
#include "tools/DataBuilder/Runs/SampleWebReply.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace tools {

S_WEB_REPLY_DESC MakeSampleWebReply(int year, int month, int day)
{
    S_WEB_REPLY_DESC desc;
    desc.result = 0;
    const int today[6] = {year, month, day, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        desc.date[i] = today[i];

    S_WEB_DATED_DESC open;
    open.key = 0x21;
    open.value2 = 70;
    open.value3 = 1;
    const int noEnd[6] = {2999, 12, 31, 23, 59, 59};
    for (int i = 0; i < 6; ++i)
        open.date[i] = noEnd[i];
    open.text = "Sample world";

    S_WEB_DATED_DESC endsToday = open;
    endsToday.key = 0x22;
    endsToday.value2 = 80;
    for (int i = 0; i < 6; ++i)
        endsToday.date[i] = today[i];
    endsToday.text = "Second world, closing today";
    endsToday.hasValue5 = true;
    endsToday.value5 = 5;

    // Copied from open, not endsToday, so that value5 and its flag are not carried over.
    S_WEB_DATED_DESC past = open;
    past.key = -3;
    past.value2 = 90;
    const int longAgo[6] = {2001, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        past.date[i] = longAgo[i];
    past.text = "Old world";
    desc.dated = {open, endsToday, past};

    desc.texts = {{0x21, "Welcome to the sample world.", 1},
                  {0x22, "The second world closes tonight for maintenance.", 2}};
    return desc;
}

bool WriteSampleWebReplyFile(const std::string& root, std::string& error)
{
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);
    if (!utc) {
        error = "no date for the web reply";
        return false;
    }
    // gmtime returns a pointer to shared storage that a later call may overwrite, hence the copy.
    const std::tm today = *utc;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 mean March 2024.
    const std::string text =
        BuildWebReplyText(MakeSampleWebReply(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday));
    const std::filesystem::path path = std::filesystem::path(root) / kSampleWebReplyFile;
    std::error_code ec;
    // The error code is not checked here: without the folder the stream fails to open, and the
    // test after the write reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace tools
