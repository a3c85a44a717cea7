/*
 * Keeps the map panel's drawing controls in step with the group and with the right to draw on the
 * boards. Group changes and resets first end an unfinished placement or drag where needed, then
 * clear the holder and the board, and refresh the drawing buttons last, because those depend on
 * the current board, the right and the group together.
 */
#include "Client/UI/Windows/FieldMap/MapPanelHooks.h"

#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"

void CMapPanelHooks::EndPlacement()
{
    if (m_Panel.IsPlacing()) {
        m_Boards.SetPlacementFlag(0);
        m_Panel.EndPlacementOnView();
    }
    if (CMarkerEntry* dragged = m_Panel.GetDraggedMarker()) {
        if (m_Panel.GetDragMode() == 2 && m_Boards.OwnHoldsRight())
            m_Boards.SendChainMove(dragged);
        m_Panel.ForgetDraggedMarker();
    }
}

// In mode 2 buttons 0 and 2 need a current board, and button 0 also a group and the own drawing
// right. In other modes button 0 is free, and button 1 needs mode 1, a group and the right.
void CMapPanelHooks::RefreshDrawButtons(const S_MAP_GROUP_STATE& group)
{
    const bool board = m_Boards.GetCurrentBoard() != nullptr;
    const bool ownRight = m_Boards.OwnHoldsRight();
    const int mode = m_Panel.GetPanelMode();
    if (mode == 2) {
        m_Panel.EnableDrawButton(2, board);
        m_Panel.EnableDrawButton(1, false);
        m_Panel.EnableDrawButton(0, ownRight && IsGrouped(group) && board);
        return;
    }
    m_Panel.EnableDrawButton(0, true);
    m_Panel.EnableDrawButton(2, false);
    m_Panel.EnableDrawButton(1, mode == 1 && IsGrouped(group) && ownRight);
}

void CMapPanelHooks::Reset(const S_MAP_GROUP_STATE& group)
{
    m_Boards.ClearHolder();
    m_Panel.ClearTakeToggle();
    m_Panel.SetTakeCaption(kTextTakeDrawRight);
    m_Panel.ClearLabels();
    // Comes before the board is cleared: clearing destroys its markers, and the panel may still
    // point at one being dragged.
    EndPlacement();
    if (group.nGroupMode == 2)
        m_Panel.EnableTakeButton(group.bPartyLeader);
    if (CMapBoard* board = m_Boards.GetCurrentBoard())
        board->Clear();
    m_Boards.SetCurrentBoard(0);
    RefreshDrawButtons(group);
}

void CMapPanelHooks::OnGroupChanged(const S_MAP_GROUP_STATE& group)
{
    if (group.nGroupMode == 2) {
        if (group.bPartyLeader) {
            m_Panel.EnableTakeButton(true);
        } else {
            m_Panel.EnableTakeButton(false);
            m_Panel.ClearTakeToggle();
        }
        if (m_Boards.AnyoneHoldsRight())
            EndPlacement();
    } else if (group.nGroupMode == 1) {
        if (m_Boards.AnyoneHoldsRight() && group.bLeadsRaidParty)
            m_Boards.ReleaseDrawRight();
        if (group.bRaidColumn0) {
            m_Panel.EnableTakeButton(true);
        } else {
            m_Panel.EnableTakeButton(false);
            m_Panel.ClearTakeToggle();
        }
    } else {
        if (m_Boards.AnyoneHoldsRight())
            EndPlacement();
        m_Boards.ClearHolder();
        m_Panel.EnableTakeButton(false);
        m_Panel.ClearTakeToggle();
        m_Panel.SetTakeCaption(kTextTakeDrawRight);
        m_Panel.ClearLabels();
        if (CMapBoard* board = m_Boards.GetCurrentBoard())
            board->Clear();
        m_Boards.SetCurrentBoard(0);
        m_Boards.SetLastEditorId(0);
    }
    RefreshDrawButtons(group);
}
