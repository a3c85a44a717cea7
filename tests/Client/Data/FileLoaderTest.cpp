/*
 * Runs the loader and its worker thread against a real data folder and checks what reaches each
 * request, on which thread and how often. Load queues a request in a slot, DispatchCompleted hands
 * a batch of slots to the worker, and the worker reads and posts a result message to the test
 * window. OnFileLoaded and DispatchCompleted then bring the outcome back to the request on the
 * main thread. That half moves only when a test pumps, so a test can stop between two steps and
 * cancel, stop the loader or replay a message there. Through all of this a queued request must get
 * one Finish for each time it was loaded.
 */
#include "Client/Data/FileDataManager.h"
#include "Client/Data/FileLoader.h"
#include "Client/Data/Files/RefBuffer.h"
#include "tests/Client/Data/DataTestSupport.h"
#include "tests/Support/TestWindow.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace CALYXO_TEST_FILE {

using tools::Bytes;

namespace {

// A request that reads the whole stream, records what reaches it and on which thread.
class CRecordingRequest : public IFileRequest {
public:
    int Finish(std::uint32_t) override
    {
        ++finished;
        return 0;
    }
    bool Read(std::uint32_t, CSizedInputStream* stream, CRefBuffer& buffer) override
    {
        readThread = GetCurrentThreadId();
        ++reads;
        // The event is set before the sleep, so a test that has waited for it knows the worker is
        // inside Read and will stay there for about readDelayMs.
        if (enteredEvent)
            SetEvent(enteredEvent);
        if (readDelayMs)
            Sleep(readDelayMs);
        if (failRead)
            return false;
        const std::uint32_t size = stream->GetSize();
        if (!buffer.Allocate(size))
            return false;
        // A return of 0 counts as a failed read. A stream of size 0 skips the call, since its
        // result could not be told from an error.
        if (size && stream->Read(buffer.GetData(), 0, size) == 0) {
            buffer.Release();
            return false;
        }
        return true;
    }
    void OnLoaded(std::uint32_t, CRefBuffer& buffer) override
    {
        deliverThread = GetCurrentThreadId();
        ++loaded;
        // The bytes are copied because the tests compare them long after this call, when the
        // loader's buffer need not exist any more.
        bytes.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    void OnFailed(std::uint32_t, int code) override
    {
        deliverThread = GetCurrentThreadId();
        failedCode = code;
    }
    int IsAbandoned(std::uint32_t) override { return abandoned; }

    // Atomic because the worker counts here while a test may look from the main thread. readThread
    // is also written by the worker but is plain, so it may be read only once the loader is idle.
    std::atomic<int> reads{0};
    int finished = 0;
    int loaded = 0;
    // Stays at -1 as long as no failure has been delivered, which lets a test tell silence from a
    // reported code.
    int failedCode = -1;
    int abandoned = 0;
    int readDelayMs = 0;
    bool failRead = false;
    // Belongs to the test, which creates and closes it; it must stay open until the worker is past
    // Read.
    HANDLE enteredEvent = nullptr;
    DWORD readThread = 0;
    DWORD deliverThread = 0;
    Bytes bytes;
};

class FileLoaderTest : public ::testing::Test {
protected:
    // The order matters: the folder is written, one file is taken away, the index tables are read,
    // and the loader starts last.
    void SetUp() override
    {
        tools::CDataFolderWriter writer(m_Folder.Narrow());
        // The ids run from 0x01010001 to 0x010100C8. The pattern's arguments differ for each id,
        // so contents that reach the wrong request do not compare equal.
        for (std::uint32_t i = 1; i <= 200; ++i) {
            m_Files[0x01010000 + i] = datatest::Pattern(100 + i, i);
            writer.AddFile(0x01010000 + i, m_Files[0x01010000 + i]);
        }
        m_Files[0x02010001] = datatest::Pattern(5000, 77);
        writer.AddFile(0x02010001, m_Files[0x02010001]);
        writer.AddFile(0x02010002, Bytes{});
        m_Files[0x06010001] = datatest::Pattern(321, 5);
        writer.AddLooseFile(0x06010001, "loose.bin", m_Files[0x06010001]);
        writer.AddLooseFile(0x06010002, "gone.bin", Bytes{1});
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        // Removed after Finish, so the descriptor still names the file. Load accepts the id and
        // the failure comes when the file is opened.
        std::filesystem::remove(m_Folder.Path() / "Data" / "0006" / "Files" / "gone.bin");
        ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
        // The 10 is how many slots are handed over per pass and the 100 is how many slots a block
        // has; the counts in the tests below depend on both.
        ASSERT_TRUE(Loader().Start(m_Window.Handle(), CFileLoader::kResultMessage, 10, 100));
    }
    // Runs also after tests that have stopped the loader themselves, so Stop has to accept being
    // called twice.
    void TearDown() override { Loader().Stop(); }

    CFileLoader& Loader() { return m_Manager.GetFileLoader(); }

    // One idle pass of the main loop: deliver posted results, then dispatch.
    void Pump()
    {
        // The filter takes just the loader's own message, so other messages of the window stay in
        // its queue.
        MSG msg;
        while (PeekMessageW(&msg, m_Window.Handle(), CFileLoader::kResultMessage, CFileLoader::kResultMessage,
                            PM_REMOVE))
            m_Manager.OnFileLoaded(msg.lParam, static_cast<int>(msg.wParam));
        Loader().DispatchCompleted();
    }
    // Loads one file and waits for the worker's result message without handling it.
    bool LoadAndWaitForResult(IFileRequest& request, MSG& msg, UINT remove)
    {
        // Load returns 1 when the request was queued. After that, one dispatch is enough to hand
        // it to an idle worker.
        if (m_Manager.Load(0x01010001, &request) != 1)
            return false;
        Loader().DispatchCompleted();
        return WaitForResult(msg, remove);
    }
    // Waits for the worker's next result message without handling it.
    bool WaitForResult(MSG& msg, UINT remove)
    {
        const DWORD start = GetTickCount();
        // Subtracting unsigned tick counts gives the right span even when GetTickCount wraps round
        // to 0 between the two calls.
        while (GetTickCount() - start < 5000) {
            // With PM_NOREMOVE the message is copied to msg but stays in the queue, with PM_REMOVE
            // the caller holds the sole copy. The two tests on Stop rely on this difference.
            if (PeekMessageW(&msg, m_Window.Handle(), CFileLoader::kResultMessage, CFileLoader::kResultMessage,
                             remove))
                return true;
            Sleep(1);
        }
        return false;
    }
    // Plays the main loop until no work is left. It pumps before asking IsIdle, and gives false on
    // a timeout so that a stuck worker fails the test instead of hanging it.
    bool PumpUntilIdle(DWORD timeoutMs = 10000)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            Pump();
            if (Loader().IsIdle())
                return true;
            Sleep(1);
        }
        return false;
    }

    // Members are destroyed in reverse order, so the manager goes before the window it posts to
    // and the folder it reads from.
    datatest::CTempFolder m_Folder;
    testing_support::TestWindow m_Window{64, 64, L"loader test"};
    CFileDataManager m_Manager;
    std::map<std::uint32_t, Bytes> m_Files;
};

} // namespace

TEST_F(FileLoaderTest, ReadsOnTheWorkerAndDeliversOnTheMainThread)
{
    CRecordingRequest packed, loose;
    EXPECT_EQ(m_Manager.Load(0x02010001, &packed), 1);
    EXPECT_EQ(m_Manager.Load(0x06010001, &loose), 1);
    ASSERT_TRUE(PumpUntilIdle());
    for (CRecordingRequest* r : {&packed, &loose}) {
        EXPECT_EQ(r->loaded, 1);
        EXPECT_EQ(r->finished, 1);
        EXPECT_EQ(r->failedCode, -1);
        EXPECT_NE(r->readThread, GetCurrentThreadId());
        EXPECT_EQ(r->deliverThread, GetCurrentThreadId());
    }
    EXPECT_EQ(packed.bytes, m_Files[0x02010001]);
    EXPECT_EQ(loose.bytes, m_Files[0x06010001]);
}

TEST_F(FileLoaderTest, FailuresReachTheRequestWithTheLoaderCodes)
{
    // Three ways to fail: a loose file that is not on disk cannot be opened, while an entry of no
    // bytes and a Read that returns false both count as unreadable.
    CRecordingRequest missingLoose, emptyEntry, refused;
    refused.failRead = true;
    ASSERT_EQ(m_Manager.Load(0x06010002, &missingLoose), 1);
    ASSERT_EQ(m_Manager.Load(0x02010002, &emptyEntry), 1);
    ASSERT_EQ(m_Manager.Load(0x01010001, &refused), 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(missingLoose.failedCode, LOAD_RESULT_CANNOT_OPEN);
    EXPECT_EQ(emptyEntry.failedCode, LOAD_RESULT_CANNOT_READ);
    EXPECT_EQ(refused.failedCode, LOAD_RESULT_CANNOT_READ);
    for (CRecordingRequest* r : {&missingLoose, &emptyEntry, &refused}) {
        EXPECT_EQ(r->finished, 1);
        EXPECT_EQ(r->loaded, 0);
    }
}

TEST_F(FileLoaderTest, MissingPackGivesCannotOpen)
{
    // The index tables are already in memory, so Load still accepts the id, and the missing pack
    // is noticed when the loader tries to open it.
    std::filesystem::remove(m_Folder.Path() / "Data" / "01_01.pak");
    CRecordingRequest request;
    ASSERT_EQ(m_Manager.Load(0x01010005, &request), 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(request.failedCode, LOAD_RESULT_CANNOT_OPEN);
    EXPECT_EQ(request.finished, 1);
}

TEST_F(FileLoaderTest, ManyRequestsGrowABlockAndGoOverTenPerPass)
{
    // Sized once and never grown, because the loader keeps pointers to the elements until they are
    // finished.
    std::vector<CRecordingRequest> requests(150);
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    requests[0].enteredEvent = entered;
    requests[0].readDelayMs = 300;   // keeps the worker busy with the first batch
    for (std::uint32_t i = 0; i < 150; ++i)
        ASSERT_EQ(m_Manager.Load(0x01010001 + i, &requests[i]), 1);
    // 150 requests at 100 slots a block need a second block. The first dispatch then hands over 10
    // and leaves 140 queued.
    EXPECT_EQ(Loader().GetBlockCount(), 2);
    EXPECT_EQ(Loader().CountSlots(LOAD_SLOT_QUEUED), 150);

    Loader().DispatchCompleted();
    EXPECT_EQ(Loader().CountSlots(LOAD_SLOT_HANDED), 10);
    // Without this wait the second dispatch might run before the worker has begun, and the check
    // that a busy worker gets nothing more would prove little.
    ASSERT_EQ(WaitForSingleObject(entered, 5000), WAIT_OBJECT_0);
    Loader().DispatchCompleted();   // the worker is busy: nothing more is handed over
    EXPECT_EQ(Loader().CountSlots(LOAD_SLOT_QUEUED), 140);

    ASSERT_TRUE(PumpUntilIdle(30000));
    for (std::uint32_t i = 0; i < 150; ++i) {
        EXPECT_EQ(requests[i].loaded, 1) << i;
        EXPECT_EQ(requests[i].finished, 1) << i;
        EXPECT_EQ(requests[i].bytes, m_Files[0x01010001 + i]) << i;
    }
    // Both blocks remain after the work is done, so 2 * 100 slots are free.
    EXPECT_EQ(Loader().CountSlots(LOAD_SLOT_FREE), 200);
    CloseHandle(entered);
}

TEST_F(FileLoaderTest, CancelWhileQueuedFinishesAtOnceWithoutReading)
{
    CRecordingRequest kept, cancelled;
    ASSERT_EQ(m_Manager.Load(0x01010001, &cancelled), 1);
    ASSERT_EQ(m_Manager.Load(0x01010002, &kept), 1);
    // Nothing has been dispatched yet, so the request is still queued and Finish is called inside
    // CancelRequest. The later pumping must not finish it again.
    EXPECT_TRUE(Loader().CancelRequest(&cancelled));
    EXPECT_EQ(cancelled.finished, 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(cancelled.reads.load(), 0);
    EXPECT_EQ(cancelled.finished, 1);
    EXPECT_EQ(cancelled.loaded, 0);
    EXPECT_EQ(kept.loaded, 1);
}

TEST_F(FileLoaderTest, CancelWhileReadingDeliversNothingAndRecyclesTheSlot)
{
    CRecordingRequest slow, other;
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    slow.enteredEvent = entered;
    slow.readDelayMs = 200;
    ASSERT_EQ(m_Manager.Load(0x01010003, &slow), 1);
    ASSERT_EQ(m_Manager.Load(0x01010004, &other), 1);
    // Two requests are fewer than the 10 of a pass, so both go to the worker in one batch.
    // Cancelling the first must leave the second to be delivered.
    Loader().DispatchCompleted();
    ASSERT_EQ(WaitForSingleObject(entered, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(Loader().CancelId(0x01010003));   // waits for the worker's batch to end
    EXPECT_EQ(slow.finished, 1);
    EXPECT_EQ(slow.reads.load(), 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(slow.loaded, 0);
    EXPECT_EQ(slow.failedCode, -1);
    EXPECT_EQ(slow.finished, 1);
    EXPECT_EQ(other.loaded, 1);
    EXPECT_EQ(Loader().CountSlots(LOAD_SLOT_FREE), 100);
    CloseHandle(entered);
}

TEST_F(FileLoaderTest, AbandonedRequestIsFinishedWithoutBeingRead)
{
    CRecordingRequest request;
    ASSERT_EQ(m_Manager.Load(0x01010001, &request), 1);
    // Set after the request was queued, so the loader has to ask IsAbandoned when the request's
    // turn comes and not just on entry.
    request.abandoned = 1;
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(request.reads.load(), 0);
    EXPECT_EQ(request.finished, 1);
    EXPECT_EQ(request.loaded, 0);
}

TEST_F(FileLoaderTest, StopFinishesQueuedRequestsOnceAndEndsTheThread)
{
    std::vector<CRecordingRequest> requests(5);
    for (std::uint32_t i = 0; i < 5; ++i)
        ASSERT_EQ(m_Manager.Load(0x01010001 + i, &requests[i]), 1);
    Loader().Stop();
    EXPECT_FALSE(Loader().IsRunning());
    for (const CRecordingRequest& r : requests) {
        EXPECT_EQ(r.finished, 1);
        EXPECT_EQ(r.loaded, 0);
    }
    Loader().Stop();   // a second stop is harmless
    CRecordingRequest late;
    EXPECT_EQ(m_Manager.Load(0x01010001, &late), 0);   // a stopped loader queues nothing
    // No pumping happens after this Load, so the failure and the Finish both arrive before it
    // returns.
    EXPECT_EQ(late.failedCode, 1);
    EXPECT_EQ(late.finished, 1);
}

TEST_F(FileLoaderTest, ResultMessagesLeftOverAfterStopAreIgnored)
{
    CRecordingRequest request;
    // Wait for the worker's message, but do not handle it before stopping.
    MSG msg;
    // PM_REMOVE takes the message out of the queue, out of reach of Stop, which can drop only what
    // is still queued there.
    ASSERT_TRUE(LoadAndWaitForResult(request, msg, PM_REMOVE));
    Loader().Stop();
    // The read was complete, but its result had not been handled. Stop finishes the request all
    // the same and does not deliver the bytes.
    EXPECT_EQ(request.finished, 1);
    m_Manager.OnFileLoaded(msg.lParam, static_cast<int>(msg.wParam));   // slot is gone: ignored
    EXPECT_EQ(request.loaded, 0);
    EXPECT_EQ(request.finished, 1);
}

TEST_F(FileLoaderTest, StopDropsResultMessagesStillQueuedForTheWindow)
{
    CRecordingRequest request;
    MSG msg;
    ASSERT_TRUE(LoadAndWaitForResult(request, msg, PM_NOREMOVE));
    Loader().Stop();
    EXPECT_FALSE(PeekMessageW(&msg, m_Window.Handle(), CFileLoader::kResultMessage, CFileLoader::kResultMessage,
                              PM_REMOVE));
    EXPECT_EQ(request.finished, 1);
}

TEST_F(FileLoaderTest, ResultForASlotThatIsNoLongerHandedIsIgnored)
{
    CRecordingRequest first;
    MSG msg;
    ASSERT_TRUE(LoadAndWaitForResult(first, msg, PM_REMOVE));
    m_Manager.OnFileLoaded(msg.lParam, static_cast<int>(msg.wParam));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(first.loaded, 1);
    // The same result again: the slot is free now, so nothing happens to it or the request.
    m_Manager.OnFileLoaded(msg.lParam, static_cast<int>(msg.wParam));
    EXPECT_EQ(Loader().CountSlots(LOAD_SLOT_FINISHED), 0);
    EXPECT_EQ(first.loaded, 1);
    EXPECT_EQ(first.finished, 1);
    // And while the slot is queued again it is not finished early either.
    CRecordingRequest second;
    // Loads ids 0x01010002 to 0x01010065 with the same request object. That fills all 100 slots,
    // so the slot named by the old message is certainly queued again. Each load counts separately,
    // which gives 100 deliveries below.
    for (std::uint32_t i = 2; i <= 101; ++i)   // the block's 100 slots, the freed one last
        ASSERT_EQ(m_Manager.Load(0x01010000 + i, &second), 1);
    m_Manager.OnFileLoaded(msg.lParam, static_cast<int>(msg.wParam));
    EXPECT_EQ(Loader().CountSlots(LOAD_SLOT_FINISHED), 0);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(second.loaded, 100);
    EXPECT_EQ(second.finished, 100);
}

TEST_F(FileLoaderTest, TruncatedPackOpensAndFailsTheCutEntryWhenItIsRead)
{
    // The pack's header now names bytes past its end: the pack still opens, and only the entry
    // that runs past the end fails, when it is read.
    const std::filesystem::path pack = m_Folder.Path() / "Data" / "02_01.pak";
    std::filesystem::resize_file(pack, std::filesystem::file_size(pack) - 100);
    // Open reads directly, without the worker, and must refuse the cut entry too.
    EXPECT_EQ(m_Manager.Open(0x02010001), nullptr);
    CRecordingRequest request;
    ASSERT_EQ(m_Manager.Load(0x02010001, &request), 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(request.failedCode, LOAD_RESULT_CANNOT_READ);
    EXPECT_EQ(request.finished, 1);
}

TEST_F(FileLoaderTest, PackWithOffsetsOutOfOrderOpensNothing)
{
    // The offsets step back from 30 to 25. The resize to 30 bytes keeps all of them from lying
    // past the end of the file, so it is their order that is refused. That rejects the whole pack
    // with a failure to open, unlike the cut pack above, where a single entry fails to be read.
    Bytes bad = tools::BuildPackHeader({20, 30, 25});
    bad.resize(30, 0);
    datatest::WriteFile(m_Folder.Path() / "Data" / "02_01.pak", bad);
    EXPECT_EQ(m_Manager.Open(0x02010001), nullptr);
    CRecordingRequest request;
    ASSERT_EQ(m_Manager.Load(0x02010001, &request), 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(request.failedCode, LOAD_RESULT_CANNOT_OPEN);
}

TEST_F(FileLoaderTest, RequestThatQueuesAgainFromFinishDuringCancelIsServed)
{
    // Calls Load from inside Finish while CancelRequest is still at work on the slots. The new
    // request must neither be cancelled along with the old one nor get lost.
    struct CRequeueing : CRecordingRequest {
        int Finish(std::uint32_t id) override
        {
            CRecordingRequest::Finish(id);
            // Limited to the first Finish, so that the follower is queued once.
            if (finished == 1 && manager)
                manager->Load(0x01010009, follower);
            return 0;
        }
        CFileDataManager* manager = nullptr;
        CRecordingRequest* follower = nullptr;
    };
    CRecordingRequest follower, plain;
    CRequeueing first;
    first.manager = &m_Manager;
    first.follower = &follower;
    ASSERT_EQ(m_Manager.Load(0x01010001, &first), 1);
    ASSERT_EQ(m_Manager.Load(0x01010002, &plain), 1);
    EXPECT_TRUE(Loader().CancelRequest(&first));
    EXPECT_EQ(first.finished, 1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(first.reads.load(), 0);
    EXPECT_EQ(plain.loaded, 1);
    EXPECT_EQ(follower.loaded, 1);
    EXPECT_EQ(follower.bytes, m_Files[0x01010009]);
}

}  // namespace CALYXO_TEST_FILE
