// The listener of a model resource set: which ids it still wants, and the release of an entry.
#include "Client/Data/Resources/ResourceSetListener.h"

#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

TEST(ResourceSetListenerTest, AFailureForTheWaitedIdMakesTheListenerStale)
{
    CResourceSetListener listener;
    listener.m_nPendingId = 5;
    EXPECT_EQ(0, listener.IsStale(5));
    EXPECT_NE(0, listener.IsStale(6));
    listener.OnFailed(6, 3);
    EXPECT_EQ(5, listener.m_nPendingId) << "another id's failure changes nothing";
    EXPECT_EQ(0, listener.IsStale(5));
    for (int reason : {2, 3, 4}) {
        listener.m_nPendingId = 5;
        listener.OnFailed(5, reason);
        EXPECT_EQ(-1, listener.m_nPendingId) << reason;
        EXPECT_NE(0, listener.IsStale(5)) << reason;
    }
}

TEST(ResourceSetListenerTest, ReleasingAnEntryDropsAndClearsItsReference)
{
    restest::CCountedObject::s_nDestroyed = 0;
    S_RESOURCE_SET_ENTRY entry;
    entry.nResourceId = 9;
    auto* object = new restest::CCountedObject;
    object->SetRefCount(1);   // the entry's own reference
    entry.listener.m_Resource.Attach(nullptr, 0, object);
    entry.ReleaseResource();
    EXPECT_TRUE(entry.listener.m_Resource.IsEmpty());
    EXPECT_EQ(1, restest::CCountedObject::s_nDestroyed);
    entry.ReleaseResource();   // an empty reference is no error
    EXPECT_EQ(1, restest::CCountedObject::s_nDestroyed);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
