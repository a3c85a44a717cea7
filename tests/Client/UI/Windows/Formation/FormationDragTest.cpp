// The formation controller and a member dragged out of the grid (drag kind 17 of a UI manager of
// the test's own, its value the cell it started from): a change of the raid ends the drag when the
// selection has left the drag's cell, and a reset ends it always; other drags are left alone.
#include "Client/UI/Windows/Formation/FormationController.h"
#include "Client/UI/Windows/Formation/FormationSource.h"
#include "../../UIManagerTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

using C = CFormationController;

class CRaidSource : public IFormationSource {
public:
    int32_t GetPartyMode() const override { return partyMode; }
    int32_t partyMode = 2;
};

class FormationDragTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        m_pPrevious = SetFormationSource(&source);
        formation.Activate();
    }
    void TearDown() override
    {
        manager.CancelDrag();
        formation.Deactivate();
        SetFormationSource(m_pPrevious);
        UIManagerFixture::TearDown();
    }
    void Drag(int32_t kind, int32_t cell)
    {
        S_UI_IMAGE image = {};
        image.nWidth = 16;
        image.nHeight = 16;
        image.nTextureId = 0;
        manager.SetDrag(image, kind, cell, 1, 0, 0);
        ASSERT_TRUE(manager.IsDragging());
    }
    void Run(int32_t command) { formation.OnCommand(S_TASK_MESSAGE(kTaskFormationController, TASK_KIND_DATA, command)); }

    CRaidSource source;
    C formation;

private:
    IFormationSource* m_pPrevious = nullptr;
};

} // namespace

TEST_F(FormationDragTest, ARaidChangeEndsACellDragOnlyWhenTheSelectionLeftItsCell)
{
    // The selection stands on cell (0, 0).
    const struct {
        int32_t command;
        int32_t cell;
        bool ends;
    } cases[] = {
        {C::CMD_CHANGE_A, 0, false}, {C::CMD_CHANGE_A, 1, true}, {C::CMD_CHANGE_A, 5, true},
        {C::CMD_CHANGE_B, 1, false}, {C::CMD_CHANGE_B, 5, false}, {C::CMD_CHANGE_B, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command * 100 + c.cell);
        Drag(C::kCellDragKind, c.cell);
        Run(c.command);
        EXPECT_EQ(!c.ends, manager.IsDragging());
        manager.CancelDrag();
    }
}

TEST_F(FormationDragTest, AResetEndsACellDragButNoOtherDrag)
{
    Drag(C::kCellDragKind, 7);
    formation.Reset();
    EXPECT_FALSE(manager.IsDragging());
    Drag(11, 7);
    formation.Reset();
    EXPECT_TRUE(manager.IsDragging());
    EXPECT_EQ(11, manager.GetDragKind());
}

}  // namespace CALYXO_TEST_FILE
