// The controller hub's table: a window's controller class registered for its id takes that id when
// the table is built; every id nobody registered keeps the stand-in, which subscribes to nothing
// and takes no bound control.
#include "UIManagerTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kFeatureId = 0x5000B;

class CFeatureController : public CUIController {
public:
    explicit CFeatureController(int32_t id) : CUIController(UI_CONTROLLER_CLASS_CODE, id) {}
    ~CFeatureController() override { ++s_nDeleted; }
    void SubscribeEvents() override { ++subscribed; }
    int OnBoundControl(const S_BINDING_ENTRY& entry) override { return entry.nBindingId == kBound ? 7 : 1; }
    void Notify(int32_t, int) override {}

    static constexpr int32_t kBound = MakeBindingId(kFeatureId, 3);
    static int s_nDeleted;
    int subscribed = 0;
};
int CFeatureController::s_nDeleted = 0;

CUIController* MakeFeatureController(int32_t id)
{
    return new CFeatureController(id);
}

CUIController* MakeNothing(int32_t)
{
    return nullptr;
}

class UIControllerHub : public UIManagerFixture {
protected:
    void TearDown() override
    {
        // The program's table goes back to stand-ins only.
        for (int32_t id = UI_CONTROLLER_FIRST_ID; id <= UI_CONTROLLER_LAST_ID; ++id)
            hub.RegisterControllerFactory(id, nullptr);
        hub.RegisterControllers();
        UIManagerFixture::TearDown();
    }

    // Every id but the one given holds a stand-in: no feature's class, and a bound control gets the
    // stand-in's 0.
    void ExpectStandInsBut(int32_t except)
    {
        const CUIElement::S_BINDING_ENTRY entry{10, 1, CFeatureController::kBound, {}};
        for (int32_t id = UI_CONTROLLER_FIRST_ID; id <= UI_CONTROLLER_LAST_ID; ++id) {
            if (id == except)
                continue;
            CUIController* controller = hub.GetController(id);
            ASSERT_NE(controller, nullptr) << std::hex << id;
            EXPECT_EQ(dynamic_cast<CFeatureController*>(controller), nullptr) << std::hex << id;
            EXPECT_EQ(controller->GetId(), id);
            EXPECT_EQ(controller->OnBoundControl(entry), 0) << std::hex << id;
            EXPECT_EQ(hub.GetControllerFactory(id), nullptr) << std::hex << id;
        }
    }

    CUIControllerManager& hub = g_UIControllerManager;
};

TEST_F(UIControllerHub, ARegisteredClassTakesItsIdAndEveryOtherIdKeepsTheStandIn)
{
    ExpectStandInsBut(0);
    ASSERT_TRUE(hub.RegisterControllerFactory(kFeatureId, MakeFeatureController));
    EXPECT_EQ(hub.GetControllerFactory(kFeatureId), &MakeFeatureController);
    hub.RegisterControllers();

    ASSERT_EQ(hub.GetControllerCount(), UI_CONTROLLER_COUNT);
    auto* feature = dynamic_cast<CFeatureController*>(hub.GetController(kFeatureId));
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetId(), kFeatureId);
    EXPECT_EQ(feature->subscribed, 1);
    EXPECT_EQ(feature->GetParent(), &hub);
    // Controls bound under the id's index reach the registered controller.
    EXPECT_EQ(hub.NotifyBinding(CUIElement::S_BINDING_ENTRY{10, 1, CFeatureController::kBound, {}}), 7);
    ExpectStandInsBut(kFeatureId);

    // A second build keeps the controller it made.
    hub.RegisterControllers();
    EXPECT_EQ(hub.GetController(kFeatureId), feature);
    EXPECT_EQ(feature->subscribed, 2);
}

TEST_F(UIControllerHub, TakingTheRegistrationBackReturnsTheIdToTheStandIn)
{
    const int deletedBefore = CFeatureController::s_nDeleted;
    ASSERT_TRUE(hub.RegisterControllerFactory(kFeatureId, MakeFeatureController));
    hub.RegisterControllers();
    ASSERT_NE(dynamic_cast<CFeatureController*>(hub.GetController(kFeatureId)), nullptr);

    ASSERT_TRUE(hub.RegisterControllerFactory(kFeatureId, nullptr));
    hub.RegisterControllers();
    ExpectStandInsBut(0);
    // The controller that lost its id is not kept.
    EXPECT_EQ(CFeatureController::s_nDeleted, deletedBefore + 1);
}

TEST_F(UIControllerHub, AFactoryThatMakesNothingLeavesTheIdToTheStandIn)
{
    ASSERT_TRUE(hub.RegisterControllerFactory(kFeatureId, MakeNothing));
    hub.RegisterControllers();
    ASSERT_EQ(hub.GetControllerCount(), UI_CONTROLLER_COUNT);
    CUIController* controller = hub.GetController(kFeatureId);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->OnBoundControl(CUIElement::S_BINDING_ENTRY{10, 1, CFeatureController::kBound, {}}), 0);
}

TEST_F(UIControllerHub, OnlyTheTableIdsTakeARegistration)
{
    const struct {
        int32_t id;
        bool taken;
    } cases[] = {{UI_CONTROLLER_HUB_ID, false}, {UI_CONTROLLER_FIRST_ID - 1, false}, {UI_CONTROLLER_FIRST_ID, true},
                 {UI_CONTROLLER_LAST_ID, true},  {UI_CONTROLLER_LAST_ID + 1, false},  {-1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(hub.RegisterControllerFactory(c.id, MakeFeatureController), c.taken) << std::hex << c.id;
        EXPECT_EQ(hub.GetControllerFactory(c.id), c.taken ? &MakeFeatureController : nullptr) << std::hex << c.id;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
