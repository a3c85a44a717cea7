/*
 * Checks two start-up services against the real Windows API: the named mutex by which a running
 * instance is found, and the loader that starts and stops Winsock. The mutex tests look a name up
 * while CNamedMutex objects hold it open, and again once it is closed. The loader keeps its state
 * for the whole process, so each of its tests has to undo its own loads before it ends.
 */
#include <string>

#include <windows.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include "Shared/AppStart/NamedMutex.h"
#include "Client/App/WinsockLoader.h"

namespace CALYXO_TEST_FILE {

namespace {

// Process id and tick count keep the name apart from that of another test run, whose open mutex
// would be found by the first look-up.
std::string UniqueName(const char* what)
{
    return std::string("CalyxoTest ") + what + " " + std::to_string(GetCurrentProcessId()) + " " +
           std::to_string(GetTickCount());
}

} // namespace

TEST(StartupServices, RunningInstanceIsFoundOnlyWhileItsMutexExists)
{
    const std::string name = UniqueName("Mutex");
    EXPECT_EQ(FindRunningInstance(name.c_str(), nullptr), 0);
    CNamedMutex mutex;
    ASSERT_EQ(mutex.Create(name.c_str()), 1);
    EXPECT_FALSE(mutex.AlreadyExisted());
    EXPECT_EQ(FindRunningInstance(name.c_str(), nullptr), 1);
    // A class whose window does not exist still finds the mutex.
    EXPECT_EQ(FindRunningInstance(name.c_str(), "Calyxo No Such Window Class"), 1);
    EXPECT_EQ(mutex.Close(), 1);
    // The first close gave up the handle, so there is nothing left to close.
    EXPECT_EQ(mutex.Close(), 0);
    EXPECT_EQ(FindRunningInstance(name.c_str(), nullptr), 0);
}

TEST(StartupServices, SecondCreateOfTheSameMutexReportsThatItExisted)
{
    // Two instances started together both pass the look-up; the creation tells them apart.
    const std::string name = UniqueName("Race");
    CNamedMutex first, second;
    ASSERT_EQ(first.Create(name.c_str()), 1);
    ASSERT_EQ(second.Create(name.c_str()), 1);
    EXPECT_FALSE(first.AlreadyExisted());
    EXPECT_TRUE(second.AlreadyExisted());
}

TEST(StartupServices, WinsockStartsVersionOneOneAndASecondLoadIsFree)
{
    WSADATA data = {};
    ASSERT_EQ(LoadWinsock(&data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_TRUE(IsWinsockLoaded());
    // Loads are counted: after two of them the first unload leaves Winsock loaded, and only the
    // second ends it.
    EXPECT_EQ(LoadWinsock(nullptr), 0);
    UnloadWinsock();
    EXPECT_TRUE(IsWinsockLoaded());
    UnloadWinsock();
    EXPECT_FALSE(IsWinsockLoaded());
}

TEST(StartupServices, WinsockLoadFailsWithLibraryCodeAndKeepsNothing)
{
    struct Case {
        const char* library;
    };
    const Case cases[] = {{"calyxo-no-such-library.dll"}, {"kernel32.dll"}}; // absent; no socket functions
    for (const Case& c : cases) {
        EXPECT_EQ(LoadWinsockFrom(c.library, nullptr), kWinsockErrorLibrary) << c.library;
        EXPECT_FALSE(IsWinsockLoaded()) << c.library;
    }
    // Nothing was kept, so a proper load works afterwards.
    EXPECT_EQ(LoadWinsock(nullptr), 0);
    UnloadWinsock();
    EXPECT_FALSE(IsWinsockLoaded());
}

}  // namespace CALYXO_TEST_FILE
