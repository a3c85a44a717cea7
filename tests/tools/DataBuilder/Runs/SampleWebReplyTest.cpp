// The sample web reply: its lines as the web server sends them, compared with lines written by
// hand from the reply format, and the file the builder leaves in the Data folder, dated the day
// it runs.
#include "tools/DataBuilder/Runs/SampleWebReply.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

TEST(SampleWebReply, LinesMatchTheReplyFormatByHand)
{
    const std::vector<std::string> expected = {
        // result 0, a non-zero value, the server's date and time, two values
        "0 1 20261215000000 0 0",
        // key, value3, -, value4, -, value2, unkept, date, six empty fields, text[, value5]
        "21,1,,0,,46,0,29991231235959,,,,,,,Sample+world",
        "22,1,,0,,50,0,20261215000000,,,,,,,Second+world%2C+closing+today,5",
        "-3,1,,0,,5A,0,20010102030405,,,,,,,Old+world",
        "",
        // key, piece count, piece index, piece
        "21,1,0,Welcome+to+the+sample+world%2E",
        "22,2,0,The+second+world+closes+t",
        "22,2,1,onight+for+maintenance%2E",
    };
    EXPECT_EQ(tools::BuildWebReplyLines(tools::MakeSampleWebReply(2026, 12, 15)), expected);
}

TEST(SampleWebReply, TheFileIsDatedTodayAndEndsEachLineWithCrLf)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("calyxo-web-reply-" + std::to_string(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::string error;
    ASSERT_TRUE(tools::WriteSampleWebReplyFile(root.string(), error)) << error;

    std::ifstream in(root / tools::kSampleWebReplyFile, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    SYSTEMTIME now;
    GetSystemTime(&now);
    char firstLine[64];
    std::snprintf(firstLine, sizeof firstLine, "0 1 %04u%02u%02u000000 0 0\r\n", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(text.str().substr(0, std::string(firstLine).size()), firstLine);
    EXPECT_EQ(text.str(), tools::BuildWebReplyText(tools::MakeSampleWebReply(now.wYear, now.wMonth, now.wDay)));
    in.close();
    std::filesystem::remove_all(root, ec);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
