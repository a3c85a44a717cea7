// A crash under Wine must end with a backtrace that names the function, the source file and the
// line; the build's debug information is chosen for that (line tables in a form Wine reads).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <windows.h>

namespace CALYXO_TEST_FILE {

namespace {

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// Runs the program with its standard output and error into outputPath; its exit code, or -1 when
// it could not start or did not end within a minute.
long RunWithOutputTo(const std::wstring& program, const std::wstring& outputPath)
{
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return -1;
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION info = {};
    const BOOL started =
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    CloseHandle(output);
    if (!started)
        return -1;
    long code = -1;
    if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(info.hProcess, &exitCode);
        code = static_cast<long>(exitCode);
    } else {
        TerminateProcess(info.hProcess, 1);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

} // namespace

TEST(Backtrace, APlantedNullReadNamesItsFunctionFileAndLine)
{
    const std::wstring folder = OwnFolder();
    const std::wstring outputPath = folder + L"\\planted-fault-output.txt";
    const long code = RunWithOutputTo(folder + L"\\PlantedFault.exe", outputPath);
    std::stringstream text;
    text << std::ifstream(outputPath.c_str(), std::ios::binary).rdbuf();
    DeleteFileW(outputPath.c_str());
    const std::string output = text.str();

    EXPECT_EQ(static_cast<unsigned long>(code), static_cast<unsigned long>(EXCEPTION_ACCESS_VIOLATION)) << output;
    std::smatch planted;
    ASSERT_TRUE(std::regex_search(output, planted, std::regex("planted fault at line ([0-9]+)"))) << output;
    // The faulting frame: "ReadThroughPlantedPointer(...) [...PlantedFaultMain.cpp:<line>]".
    const std::regex frame("ReadThroughPlantedPointer[^\\n]*PlantedFaultMain\\.cpp:" + planted[1].str() + "\\]");
    EXPECT_TRUE(std::regex_search(output, frame)) << output;
    // The caller is named with its file too: "main+0x..(...) [...PlantedFaultMain.cpp:<line>]" (the
    // function's name with its offset, so that a folder named "main" in the path does not count).
    EXPECT_TRUE(std::regex_search(output, std::regex("\\bmain\\+0x[0-9a-f]+\\([^\\n]*PlantedFaultMain\\.cpp:[0-9]+\\]")))
        << output;
}

}  // namespace CALYXO_TEST_FILE
