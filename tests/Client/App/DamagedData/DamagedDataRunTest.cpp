// The built program on a Data folder broken one file at a time, as a user would meet it. A zone
// table or the start screen's button pictures it cannot read end the start-up with the 3D
// system's failure message and a failing exit code; recorded runs or an index table it cannot read leave the start screen usable: a
// preset says why in the screen's message box, and the presets and the exit answer again. A program of its own: each
// case starts the real program in a folder of its own with the whole sample data.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "Client/App/MMORPGBaseApp.h"
#include "Support/ProgramProcess.h"

namespace CALYXO_TEST_FILE {

using testing_support::CProgramProcess;
using testing_support::S_REPORTED_RECT;

namespace {

constexpr DWORD kStartMs = 90000;  // the program's start with the whole sample data, under load
constexpr DWORD kAnswerMs = 20000; // a click's answer, a message box, the end after a close

enum class EDamage {
    Removed,
    Random,   // filled with random bytes of its own size
    CutInHalf, // its first half kept
    Emptied    // zero bytes long
};

struct S_DAMAGE {
    const char* pszWhat;
    const wchar_t* pszFile; // under Data
    EDamage eHow;
};

class DamagedDataRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Error.clear();
        s_bReady = testing_support::WriteProgramFolder(L"calyxo-damaged-", L"Calyxo.bin", s_Root, s_Error);
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(s_Root, ec);
    }
    void SetUp() override { ASSERT_TRUE(s_bReady) << s_Error; }
    void TearDown() override { Repair(); }

    // Every case starts from the whole sample data.
    void Repair()
    {
        if (m_Broken.empty())
            return;
        std::error_code ec;
        std::filesystem::remove(m_Broken, ec);
        std::filesystem::rename(m_Kept, m_Broken, ec);
        m_Broken.clear();
    }

    void Break(const S_DAMAGE& damage)
    {
        m_Broken = s_Root / L"Data" / damage.pszFile;
        m_Kept = m_Broken;
        m_Kept += L".kept";
        const uintmax_t size = std::filesystem::file_size(m_Broken);
        std::filesystem::rename(m_Broken, m_Kept);
        if (damage.eHow != EDamage::Removed) {
            std::vector<char> bytes(damage.eHow == EDamage::Emptied ? 0 : static_cast<size_t>(size));
            if (damage.eHow == EDamage::Random) {
                std::mt19937 random(0xDA7A);
                for (char& b : bytes)
                    b = static_cast<char>(random());
            } else if (damage.eHow == EDamage::CutInHalf) {
                std::ifstream kept(m_Kept, std::ios::binary);
                ASSERT_TRUE(kept.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
                bytes.resize(bytes.size() / 2);
            }
            HANDLE file = CreateFileW(m_Broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(file);
            ASSERT_EQ(written, bytes.size());
        }
    }

    std::wstring Folder() const { return s_Root.wstring(); }

    static std::filesystem::path s_Root;
    static std::string s_Error;
    static bool s_bReady;
    std::filesystem::path m_Broken;
    std::filesystem::path m_Kept;
};

std::filesystem::path DamagedDataRun::s_Root;
std::string DamagedDataRun::s_Error;
bool DamagedDataRun::s_bReady = false;

} // namespace

TEST_F(DamagedDataRun, UnreadableDataTheStartNeedsEndsTheStartWithTheFailureMessageAndAFailingExitCode)
{
    const S_DAMAGE cases[] = {
        {"zone table's index table random", L"0002.tbl", EDamage::Random},
        {"zone table's pack missing", L"02_08.pak", EDamage::Removed},
        // The start screen's button pictures: without them the screen has no control at all.
        {"UI image pack cut in half", L"03_00.pak", EDamage::CutInHalf},
    };
    for (const S_DAMAGE& damage : cases) {
        SCOPED_TRACE(damage.pszWhat);
        Break(damage);
        CProgramProcess program;
        ASSERT_TRUE(program.Start(Folder(), L"Calyxo.bin", L"output.txt"));
        HWND box = program.WaitForMessageBox(kStartMs);
        ASSERT_NE(box, nullptr) << "no message: the program would wait for ever";
        // The same message as for a missing Data folder.
        EXPECT_EQ(CProgramProcess::MessageBoxText(box), L"Failed to initialize 3D-system(0)");
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        DWORD code = 0;
        ASSERT_TRUE(program.WaitForExit(kAnswerMs, code)) << "the program did not end after its message";
        EXPECT_EQ(code, static_cast<DWORD>(CMMORPGBaseApp::kStartFailedExitCode));
        Repair();
    }
}

TEST_F(DamagedDataRun, UnreadableRecordedRunsLeaveAStartScreenThatSaysWhyAndAnswersAgain)
{
    const S_DAMAGE cases[] = {
        {"runs' pack missing", L"05_02.pak", EDamage::Removed},
        {"runs' index table missing", L"0005.tbl", EDamage::Removed},
        // The characters' and the sounds' tables: without them the runs would play with nothing
        // drawn or heard and still end with a score.
        {"characters' index table of zero bytes", L"0001.tbl", EDamage::Emptied},
        {"sounds' index table of zero bytes", L"0006.tbl", EDamage::Emptied},
    };
    for (const S_DAMAGE& damage : cases) {
        SCOPED_TRACE(damage.pszWhat);
        Break(damage);
        CProgramProcess program;
        ASSERT_TRUE(program.Start(Folder(), L"Calyxo.bin", L"output.txt"));
        S_REPORTED_RECT screen, preset, ok, exitButton, yes;
        int at = 0;
        ASSERT_TRUE(program.WaitForRect("start-screen", 0, kStartMs, screen, &at)) << "the start screen did not open";
        HWND window = program.WaitForMainWindow(kAnswerMs);
        ASSERT_NE(window, nullptr);
        // The prompt goes on a click (in a corner the screen's pictures leave free) and the
        // chooser reports its buttons.
        const S_REPORTED_RECT corner = {screen.nX + 10, screen.nY + 10, 20, 20};
        CProgramProcess::Click(window, corner);
        ASSERT_TRUE(program.WaitForRect("start-preset-1024", at, kAnswerMs, preset, &at)) << "the prompt stayed";
        ASSERT_TRUE(program.WaitForRect("start-exit", at, kAnswerMs, exitButton));
        // A preset twice: each time the runs cannot start, the box says so and its OK closes it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            CProgramProcess::Click(window, preset);
            ASSERT_TRUE(program.WaitForRect("start-no-runs-ok", at, kAnswerMs, ok, &at))
                << "attempt " << attempt << ": no message, or the preset button stayed disabled";
            CProgramProcess::Click(window, ok);
            ++at;
            Sleep(500); // the box goes with the next frames
        }
        // The exit button answers too: its question comes.
        CProgramProcess::Click(window, exitButton);
        EXPECT_TRUE(program.WaitForRect("start-exit-yes", at, kAnswerMs, yes)) << "the exit button stayed disabled";
        EXPECT_TRUE(program.IsRunning());
        PostMessageW(window, WM_CLOSE, 0, 0);
        DWORD code = 1234;
        ASSERT_TRUE(program.WaitForExit(kAnswerMs, code));
        EXPECT_EQ(code, 0u);
        Repair();
    }
}

}  // namespace CALYXO_TEST_FILE
