// The keyed cache: shared handles, the purge of objects no handle holds, key 0 and failed
// creation; and scene contexts made by light key on a real scene.
#include <gtest/gtest.h>

#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Resources/KeyedObjectCache.h"
#include "Support/TestWindow.h"

namespace CALYXO_TEST_FILE {

namespace {

// Checks how references are counted between handles, the keyed cache and raw pointer slots. A
// resource that counts its live instances shows exactly when an object dies, and a small cache
// makes such resources on demand. Acquire goes through the cache's Create on a miss, the cache
// keeps one reference of its own, and Age or Clear lets that one go. The live count is static, so
// the tests that read it set it to zero first. One test runs a real graphics task to see scene
// contexts made and dropped.
class CCounted : public qel2::CResource {
public:
    static int s_nAlive;
    CCounted() { ++s_nAlive; }
    void Destroy() override
    {
        --s_nAlive;
        delete this;
    }
};
int CCounted::s_nAlive = 0;

// Makes an object for every key but 13, which cannot be made.
class CCountedCache : public CKeyedObjectCache {
public:
    // The 60 is the purge interval; the tests reach it by passing time to Age instead of waiting.
    CCountedCache() : CKeyedObjectCache(60.0f) {}
    int nCreated = 0;

protected:
    qel2::CResource* Create(int32_t key) override
    {
        // Returns before the counter, so nCreated holds successful creations only.
        if (key == 13)
            return nullptr;
        ++nCreated;
        auto* object = new CCounted;
        // This one reference becomes the cache's own. Handles add theirs on top, so two borrowers
        // bring the count to 3.
        object->SetRefCount(1);
        return object;
    }
};

TEST(KeyedObjectCache, TwoBorrowersShareOneObjectThatOutlivesThemUntilThePurge)
{
    CCounted::s_nAlive = 0;
    CCountedCache cache;
    {
        // The inner scope ends both handles together, leaving only the cache's reference: 3 drops
        // to 1.
        CResourceRef a, b;
        ASSERT_TRUE(cache.Acquire(7, a));
        ASSERT_TRUE(cache.Acquire(7, b));
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(1, cache.nCreated);
        EXPECT_EQ(3, a.Get()->GetRefCount());
    }
    EXPECT_EQ(1, CCounted::s_nAlive) << "released handles leave the object to the cache";
    CResourceRef again;
    ASSERT_TRUE(cache.Acquire(7, again));
    EXPECT_EQ(1, cache.nCreated) << "re-acquired within the interval: reused";
    again.Release();
    const struct {
        float fDt;
        // The steps add up to 30, 59 and 60, so the object must outlast 59 and go exactly when the
        // interval is reached.
        int nAlive;
    } steps[] = {{30.0f, 1}, {29.0f, 1}, {1.0f, 0}};
    for (const auto& s : steps) {
        cache.Age(s.fDt);
        EXPECT_EQ(s.nAlive, CCounted::s_nAlive);
    }
    EXPECT_EQ(0u, cache.GetCount());
}

TEST(KeyedObjectCache, HeldObjectsSurviveThePurgeAndClearDropsEverything)
{
    CCounted::s_nAlive = 0;
    CCountedCache cache;
    CResourceRef held;
    ASSERT_TRUE(cache.Acquire(5, held));
    cache.Age(60.0f);
    EXPECT_EQ(1, CCounted::s_nAlive);
    // One reference is the cache's and one is held's; a purge that took either would leave 1 here.
    EXPECT_EQ(2, held.Get()->GetRefCount());
    CResourceRef other;
    ASSERT_TRUE(cache.Acquire(6, other));
    other.Release();
    // Dropping the last handle first leaves both objects, keys 5 and 6, on the cache's references
    // alone, so Clear must bring the live count to 0 without any Age.
    held = CResourceRef();
    cache.Clear();
    EXPECT_EQ(0, CCounted::s_nAlive);
}

TEST(KeyedObjectCache, KeyZeroAndFailedCreationAnswerFalseWithAnEmptyHandle)
{
    CCountedCache cache;
    CResourceRef handle;
    EXPECT_FALSE(cache.Acquire(0, handle));
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_FALSE(cache.Acquire(13, handle));
    EXPECT_TRUE(handle.IsEmpty());
    // Neither the refused key 0 nor the failed key 13 may leave an entry behind.
    EXPECT_EQ(0u, cache.GetCount());
    EXPECT_EQ(0, cache.ReleaseKey(0));
    // Key 99 was never acquired, and releasing an unknown key answers 0 just like key 0.
    EXPECT_EQ(0, cache.ReleaseKey(99));
}

TEST(KeyedObjectCache, AFailedCreationEmptiesAFilledHandle)
{
    CCounted::s_nAlive = 0;
    CCountedCache cache;
    CResourceRef handle;
    ASSERT_TRUE(cache.Acquire(7, handle));
    // The raw pointer stays valid after the handle is emptied because the cache still holds its
    // reference until the Age call below.
    qel2::CResource* seven = handle.Get();
    EXPECT_FALSE(cache.Acquire(13, handle));
    EXPECT_TRUE(handle.IsEmpty()) << "no object of key 7 under the key asked for";
    EXPECT_EQ(0u, handle.GetId());
    EXPECT_EQ(1, seven->GetRefCount()) << "the handle's reference went back";
    cache.Age(60.0f);
    EXPECT_EQ(0, CCounted::s_nAlive);
}

TEST(KeyedObjectCache, LightKeyOfKindNineAsksForAnAmbientOnlyContext)
{
    // The kind sits above the low ten bits: 9 << 10 is 0x2400. The next key adds bit 16, which
    // must not change the kind. 0x0800 is kind 2 and 0x3000 is kind 12.
    EXPECT_EQ(0x8000u, CSceneContextCache::CapacityForKey(0x2400));
    EXPECT_EQ(0x8000u, CSceneContextCache::CapacityForKey(0x12400));
    EXPECT_EQ(0x9002u, CSceneContextCache::CapacityForKey(0x0800));
    EXPECT_EQ(0x9002u, CSceneContextCache::CapacityForKey(0x3000));
}

TEST(KeyedObjectCache, GraphicsTaskMakesSceneContextsOnItsSceneAndDropsThemAtShutdown)
{
    testing_support::TestWindow window(64, 48, L"Calyxo context cache test");
    // The options are global to the process, so they are copied here and put back at the end for
    // the tests that follow.
    const S_USER_OPTIONS saved = g_UserOptions;
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    CGraphicsTask task;
    ASSERT_EQ(0, task.Create({window.Handle(), 0, 64, 48, 1}));
    CResourceRef context;
    ASSERT_TRUE(task.GetContextCache().Acquire(0x0800, context));
    ASSERT_FALSE(context.IsEmpty());
    EXPECT_EQ(1u, task.GetContextCache().GetCount());
    // The handle lets go before Shutdown, so the cache holds the last counted use of the context
    // when the task drops it.
    context.Release();
    task.Shutdown();
    EXPECT_EQ(0u, task.GetContextCache().GetCount());
    g_UserOptions = saved;
}

TEST(ResourceRefAssign, AssigningOverAHeldReferenceLetsTheOldOneGo)
{
    CCounted::s_nAlive = 0;
    auto* first = new CCounted;
    first->SetRefCount(1);
    auto* second = new CCounted;
    second->SetRefCount(1);
    CResourceRef a, b;
    // Attach takes over the reference set above without adding one, so each object stays at 1 and
    // dies when its handle lets go.
    a.Attach(nullptr, 0, first);
    b.Attach(nullptr, 0, second);
    a.Assign(b);
    EXPECT_EQ(1, CCounted::s_nAlive) << "the first object lost its only reference";
    EXPECT_EQ(second, a.Get());
    // After the assignment both handles hold the second object, so it takes both releases to
    // destroy it.
    a.Release();
    b.Release();
    EXPECT_EQ(0, CCounted::s_nAlive);
}

TEST(ResourceRef, ReleaseToCacheCountsOffTheHandleAndTheLastCachedReferenceWaitsForThePurge)
{
    CCounted::s_nAlive = 0;
    CCountedCache cache;
    CResourceRef a, b;
    ASSERT_TRUE(cache.Acquire(5, a));
    ASSERT_TRUE(cache.Acquire(5, b));
    EXPECT_TRUE(a.IsSameObject(b));
    a.ReleaseToCache();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(nullptr, a.GetOwner());
    EXPECT_EQ(0u, a.GetId());
    // The count was 3 with the cache and two handles; returning a leaves 2, and returning b leaves
    // the cache's 1.
    EXPECT_EQ(2, b.Get()->GetRefCount());
    b.ResetToCache();
    EXPECT_EQ(1, CCounted::s_nAlive) << "the cache still holds it";
    cache.Age(60.0f);
    EXPECT_EQ(0, CCounted::s_nAlive);

    // Without owner or key the count drops, and the object goes at zero.
    auto* loose = new CCounted;
    loose->SetRefCount(1);
    CResourceRef c;
    c.Attach(nullptr, 0, loose);
    c.ResetToCache();
    EXPECT_EQ(0, CCounted::s_nAlive);
    // An empty reference only stays empty.
    CResourceRef empty;
    empty.Reset();
    empty.ReleaseToCache();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ResourceRef, StoreIntoGivesTheSlotItsOwnReferenceAndLetsTheOldObjectGo)
{
    CCounted::s_nAlive = 0;
    auto* old = new CCounted;
    old->SetRefCount(1);
    auto* object = new CCounted;
    object->SetRefCount(1);
    // A plain pointer that owns one reference, the one set on old; StoreInto has to release that
    // and count a new one for object.
    qel2::CResource* slot = old;
    CResourceRef ref;
    ref.Attach(nullptr, 0, object);
    ref.StoreInto(slot);
    EXPECT_EQ(object, slot);
    EXPECT_EQ(2, object->GetRefCount());
    EXPECT_EQ(1, CCounted::s_nAlive) << "the slot's old object lost its only reference";
    ref.Release();
    // The slot's own reference keeps the object alive after the handle has gone.
    EXPECT_EQ(1, slot->GetRefCount());
    // An empty reference empties the slot.
    CResourceRef empty;
    empty.StoreInto(slot);
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(0, CCounted::s_nAlive);

    CResourceRef x, y;
    EXPECT_TRUE(x.IsSameObject(y)) << "two empty references";
}

} // namespace

}  // namespace CALYXO_TEST_FILE
