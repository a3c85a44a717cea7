/*
 * Checks how the resource cache reads a file once, runs the load callback on it and answers later
 * gets from memory. Usage is counted by the cache's policy: bytes, entries or nothing. Failed
 * reads and refused loads leave nothing behind, and Clear runs the release callback for what was
 * kept.
 */
#include "Client/Data/ResourceCache.h"

#include "Client/Data/Resources/TypedResources.h"
#include "ResourceTestSupport.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <gtest/gtest.h>

#include <list>

namespace CALYXO_TEST_FILE {

namespace {

int s_nLoads = 0;
int s_nReleases = 0;

// Wraps the real load callback, so a wrong tag is still refused but the attempt is counted.
bool CountLoad(S_RESOURCE_BLOB& blob)
{
    ++s_nLoads;
    return OnLoadOlf(blob);
}

void CountRelease(S_RESOURCE_BLOB&)
{
    ++s_nReleases;
}

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counters are shared by the whole program, so each test starts them at zero.
        s_nLoads = s_nReleases = 0;
        m_Files.files[1] = tools::BuildOlf(tools::Bytes(100, 7));   // 116 bytes
        m_Files.files[2] = tools::BuildOlf(tools::Bytes(20, 7));    // 36 bytes
        m_Files.files[3] = m_Files.files[2];
        m_Files.shortBy[3] = 1;                                     // claims one byte more
        m_Files.files[4] = m_Files.files[2];
        m_Files.files[4][0] = 'X';                                  // wrong tag
    }
    restest::CMemoryFiles m_Files;
};

TEST_F(ResourceCacheTest, ReadsOnceKeepsMostRecentlyUsedLastAndCountsBytes)
{
    CByteCountCache cache(150);
    cache.SetFileDataManager(&m_Files);
    S_RESOURCE_BLOB* first = cache.Get(1, CountLoad, CountRelease);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nSize, 116u);
    ASSERT_NE(cache.Get(2, CountLoad, CountRelease), nullptr);
    EXPECT_EQ(cache.Get(1, CountLoad, CountRelease), first);
    EXPECT_EQ(m_Files.opens[1], 1) << "the second get is answered from the cache";
    EXPECT_EQ(s_nLoads, 2);
    EXPECT_EQ(cache.GetOrder(), (std::list<std::uint32_t>{2, 1}));
    // 116 + 36 bytes, two over the limit of 150.
    EXPECT_EQ(cache.GetUsage(), 152);
    EXPECT_TRUE(cache.IsOverLimit()) << "over its limit, but nothing is evicted";
    EXPECT_EQ(cache.GetCount(), 2u);

    cache.Clear();
    EXPECT_EQ(s_nReleases, 2);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetUsage(), 0);
}

TEST_F(ResourceCacheTest, EntryPolicyCountsBlobsAndNoPolicyCountsNothing)
{
    CEntryCountCache entries(50);
    CResourceCache plain;
    entries.SetFileDataManager(&m_Files);
    plain.SetFileDataManager(&m_Files);
    // File 1 is asked for twice, so the entry policy must count 2 and not 3.
    for (std::uint32_t id : {1u, 2u, 1u}) {
        entries.Get(id, CountLoad, nullptr);
        plain.Get(id, CountLoad, nullptr);
    }
    EXPECT_EQ(entries.GetUsage(), 2);
    EXPECT_EQ(plain.GetUsage(), 0);
    EXPECT_EQ(plain.GetCount(), 2u);
}

TEST_F(ResourceCacheTest, MissingShortAndWrongTagFilesAreNotKeptAndRunNoReleaseCallback)
{
    CByteCountCache cache(1000);
    cache.SetFileDataManager(&m_Files);
    for (std::uint32_t id : {3u, 4u, 9u}) {
        EXPECT_EQ(cache.Get(id, CountLoad, CountRelease), nullptr) << "file " << id;
        EXPECT_EQ(cache.Get(id, CountLoad, CountRelease), nullptr) << "file " << id;
        EXPECT_EQ(m_Files.opens[id], 2) << "nothing kept: the next get tries again";
    }
    // The two loads are both tries at file 4, whose tag is wrong. File 3 stops at the short read
    // and file 9 does not exist.
    EXPECT_EQ(s_nLoads, 2) << "the short file never reaches the load callback";
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetUsage(), 0);
    cache.Clear();
    // A load that was refused gets no release call, neither at the failure nor at Clear, so a load
    // callback has to tidy up after itself.
    EXPECT_EQ(s_nReleases, 0);
}

TEST_F(ResourceCacheTest, WithoutFilesNothingIsRead)
{
    CResourceCache cache;
    EXPECT_EQ(cache.Get(1, CountLoad, CountRelease), nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
