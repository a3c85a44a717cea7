// The element tree's placement side: hit testing, keeping elements on the screen, stretch
// groups, and the draw walk by layers.
#include "Client/UI/UIElement.h"

#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/UIServices.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Measured in pixels to both sides of a border: with a height of 100, y from -5 to 5 is on the top
// edge and y from 95 to 105 on the bottom edge.
constexpr float EDGE_GRAB = 5.0f;

// Expects a non-null node. It looks at the class code alone, so callers still need their own
// dynamic_cast before they use the node as a CUIElement.
bool IsStretchable(const CTaskNode* p)
{
    return p->GetClassCode() == kTaskClassControl || p->GetClassCode() == kTaskClassPanel;
}
} // namespace

// ---------------------------------------------------------------- hit testing

void CUIElement::GetHitRect(CUIPoint* pOrigin, CUIPoint* pSize) const
{
    // Four zeros mean that no separate hit rectangle was set, and the element's whole size counts
    // instead. A rectangle with even one non-zero value is used as it stands.
    const bool bOwn = m_HitOrigin.x == 0.0f && m_HitOrigin.y == 0.0f && m_HitSize.x == 0.0f && m_HitSize.y == 0.0f;
    if (pOrigin) *pOrigin = bOwn ? CUIPoint(0.0f, 0.0f) : CUIPoint(m_HitOrigin.GetPixelX(), m_HitOrigin.GetPixelY());
    if (pSize) *pSize = bOwn ? CUIPoint(m_Size.GetPixelX(), m_Size.GetPixelY()) : CUIPoint(m_HitSize.GetPixelX(), m_HitSize.GetPixelY());
}

// The point is relative to this element. All four borders count as inside, so a width of 10 at
// origin 0 accepts x from 0 to 10, and two touching elements can both contain the same point.
bool CUIElement::ContainsPoint(const CUIPoint& local) const
{
    CUIPoint origin, size;
    GetHitRect(&origin, &size);
    const float x = local.GetPixelX(), y = local.GetPixelY();
    return x >= origin.x && y >= origin.y && x <= origin.x + size.x && y <= origin.y + size.y;
}

// Returns 0 for a miss and 16 for the inside. Edges are coded as 17 top, 18 bottom, plus 4 for
// left and plus 8 for right, so the left edge alone is 20, the top left corner 21 and the bottom
// right corner 26. It measures against m_Size, not against the rectangle from GetHitRect.
int CUIElement::HitPart(const CUIPoint& local) const
{
    const float x = local.GetPixelX(), y = local.GetPixelY();
    const float w = m_Size.GetPixelX(), h = m_Size.GetPixelY();
    const int nPlain = (x >= 0.0f && y >= 0.0f && x <= w && y <= h) ? 16 : 0;
    // Without the draggable style the stretch styles have no effect here, and the answer is just
    // inside or outside.
    if (!(m_uStyle & UI_STYLE_DRAGGABLE))
        return nPlain;
    int nPart = 16;
    bool bEdge = false;
    // The grab margin reaches outside only across the edge, not along it. With both stretch
    // styles, the point (3, -2) is on the top edge but fails the y range of the left edge and
    // gives 17, while (-3, -3) fails both ranges and gives 0.
    if ((m_uStyle & UI_STYLE_STRETCH_Y) && x >= 0.0f && x <= w) {
        if (std::abs(y) <= EDGE_GRAB) {
            nPart = 17;
            bEdge = true;
        } else if (std::abs(y - h) <= EDGE_GRAB) {
            nPart = 18;
            bEdge = true;
        }
    }
    if ((m_uStyle & UI_STYLE_STRETCH_X) && y >= 0.0f && y <= h) {
        if (std::abs(x) <= EDGE_GRAB) {
            nPart += 4;
            bEdge = true;
        } else if (std::abs(x - w) <= EDGE_GRAB) {
            nPart += 8;
            bEdge = true;
        }
    }
    // nPart starts at 16 even for a point far outside, so it may be returned only after an edge
    // was really hit.
    return bEdge ? nPart : nPlain;
}

// The target style is read from this element alone, but the transparent state is inherited: one
// transparent ancestor, the root included, takes the whole branch out of mouse handling.
bool CUIElement::IsMouseTarget() const
{
    if (!(m_uStyle & UI_STYLE_MOUSE_TARGET))
        return false;
    for (const CUIElement* p = this; p != nullptr; p = p->GetParent()) {
        if (p->m_uState & UI_STATE_MOUSE_TRANSPARENT)
            return false;
        if (p->IsRoot())
            break;
    }
    return true;
}

// ---------------------------------------------------------------- placement

void CUIElement::FitToScreen()
{
    IUIServices& services = GetUIServices();
    const float sw = static_cast<float>(services.GetScreenWidth());
    const float sh = static_cast<float>(services.GetScreenHeight());
    const float w = m_Size.GetPixelX(), h = m_Size.GetPixelY();
    // Only an element too large for the screen is resized; one that fits keeps its size and gets
    // no SetSize call.
    if (w <= sw && h <= sh)
        return;
    CUIPoint size = m_Size;
    size.LowerTo(CUIPoint(sw, sh));
    SetSize(size);
}

// Measures this element with its counted children against the limits given by anchor points 1 and
// 2, then moves the element from GetMoveTarget by the overlap. The measured element and the moved
// one need not be the same.
void CUIElement::Layout()
{
    CUIPoint lo, hi;
    GetAnchorPoint(1, &lo);
    GetAnchorPoint(2, &hi);
    const float loX = lo.GetPixelX(), loY = lo.GetPixelY(), hiX = hi.GetPixelX(), hiY = hi.GetPixelY();
    CUIElement* pMover = GetMoveTarget();
    if (pMover == nullptr)
        return;
    // Shrinking comes first, because the bounds read next depend on the size.
    pMover->FitToScreen();
    CUIPoint tl, br;
    GetSubtreeBounds(&tl, &br);
    float dx = 0.0f, dy = 0.0f;
    // The low side is tested first, so a subtree wider than the limits is lined up with its left
    // edge. With limits 0 to 800, a left edge at -20 gives dx = 20 and a right edge at 850 gives
    // dx = -50.
    if (tl.x < loX)
        dx = loX - tl.x;
    else if (br.x > hiX)
        dx = hiX - br.x;
    if (tl.y < loY)
        dy = loY - tl.y;
    else if (br.y > hiY)
        dy = hiY - br.y;
    if (dx != 0.0f) {
        const CUIPoint& pos = pMover->GetPosition();
        pMover->SetPosition(CUIPoint(pos.GetPixelX() + dx, pos.GetPixelY()));
    }
    if (dy != 0.0f) {
        // The position is read again so that the vertical move keeps the x just set by the
        // horizontal one.
        const CUIPoint& pos = pMover->GetPosition();
        pMover->SetPosition(CUIPoint(pos.GetPixelX(), pos.GetPixelY() + dy));
    }
}

void CUIElement::CenterInParent()
{
    CUIElement* pParent = GetParent();
    if (IsRoot() || pParent == nullptr)
        return;
    const CUIPoint& ps = pParent->GetSize();
    // A parent 800 wide and an element 200 wide give x = 300. An element larger than its parent
    // gets a negative offset, which Layout may then correct.
    float x = (ps.GetPixelX() - m_Size.GetPixelX()) / 2.0f;
    float y = (ps.GetPixelY() - m_Size.GetPixelY()) / 2.0f;
    // With this style the position is not relative to the parent, so the parent's own position has
    // to be added.
    if (m_uStyle & UI_STYLE_SCREEN_POS) {
        x += pParent->GetPosition().GetPixelX();
        y += pParent->GetPosition().GetPixelY();
    }
    m_Position = CUIPoint(x, y);
    Layout();
}

void CUIElement::PlaceBeside(CUIElement* pOther)
{
    if (pOther == nullptr)
        return;
    const CUIPoint os = pOther->GetScreenPosition();
    const float ow = pOther->GetSize().GetPixelX();
    // The first choice is directly to the right of the other element. It must be applied before
    // measuring, since the subtree bounds follow from the current position.
    SetPosition(CUIPoint(os.x + ow, os.y));
    CUIPoint lo, hi;
    GetAnchorPoint(1, &lo);
    GetAnchorPoint(2, &hi);
    CUIPoint tl, br;
    GetSubtreeBounds(&tl, &br);
    float x = os.x + ow, y = os.y;
    if (tl.x < lo.GetPixelX())
        x += lo.GetPixelX() - tl.x;
    // An overrun on the right flips the element to the other side and replaces any correction from
    // the left test. With the other element at x 700 and 60 wide, this one 100 wide and a limit of
    // 800, the right edge would be 860, so x becomes 600.
    if (br.x > hi.GetPixelX())
        x = os.x - m_Size.GetPixelX();
    // Vertically the element is shifted by the overlap and not flipped; the upper limit wins if
    // both are exceeded.
    if (tl.y < lo.GetPixelY())
        y += lo.GetPixelY() - tl.y;
    else if (br.y > hi.GetPixelY())
        y -= br.y - hi.GetPixelY();
    if (x != os.x + ow || y != os.y)
        SetPosition(CUIPoint(x, y));
}

// Grows one shared box over this element and its counted children by recursion. The caller passes
// this element's screen origin, and *pbAny tells whether the box already holds a first rectangle.
void CUIElement::GetSubtreeBoundsInto(const CUIPoint& origin, float* pfMinX, float* pfMinY, float* pfMaxX, float* pfMaxY,
                                      bool* pbAny) const
{
    const float w = m_Size.GetPixelX(), h = m_Size.GetPixelY();
    // An element under one pixel in either direction adds nothing itself, but its children are
    // still visited.
    if (w >= 1.0f && h >= 1.0f) {
        // The first rectangle replaces the starting zeros. Otherwise an element at (300, 200)
        // would be merged with the point (0, 0) and the box would reach the screen corner.
        if (!*pbAny) {
            *pfMinX = origin.x;
            *pfMinY = origin.y;
            *pfMaxX = origin.x + w;
            *pfMaxY = origin.y + h;
            *pbAny = true;
        } else {
            *pfMinX = std::min(*pfMinX, origin.x);
            *pfMinY = std::min(*pfMinY, origin.y);
            *pfMaxX = std::max(*pfMaxX, origin.x + w);
            *pfMaxY = std::max(*pfMaxY, origin.y + h);
        }
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        const CUIElement* pChild = dynamic_cast<const CUIElement*>(GetChildAt(i));
        if (pChild == nullptr || (pChild->m_uState & UI_STATE_HIDDEN))
            continue;
        // Only top-level children without the no-activate style extend the box; any other child is
        // skipped along with everything below it.
        if (!((pChild->m_uStyle & UI_STYLE_TOP_LEVEL) && !(pChild->m_uStyle & UI_STYLE_NO_ACTIVATE)))
            continue;
        // Such a child's position is not relative to this origin, so adding the two would give a
        // wrong place.
        if (pChild->m_uStyle & UI_STYLE_SCREEN_POS)
            continue;
        const CUIPoint childOrigin(origin.x + pChild->m_Position.GetPixelX(), origin.y + pChild->m_Position.GetPixelY());
        pChild->GetSubtreeBoundsInto(childOrigin, pfMinX, pfMinY, pfMaxX, pfMaxY, pbAny);
    }
}

// Either output may be null. When no element counts, the box is all zeros and the result is still
// true.
bool CUIElement::GetSubtreeBounds(CUIPoint* pTopLeft, CUIPoint* pBottomRight) const
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool bAny = false;
    GetSubtreeBoundsInto(GetLayoutScreenPosition(), &minX, &minY, &maxX, &maxY, &bAny);
    if (pTopLeft) *pTopLeft = CUIPoint(minX, minY);
    if (pBottomRight) *pBottomRight = CUIPoint(maxX, maxY);
    return true;
}

// ---------------------------------------------------------------- stretch groups

void CUIElement::BuildStretchGroups()
{
    // Filled lists are reused as they are. Children added, removed or restyled later are not
    // noticed until ClearStretchGroups has emptied both lists.
    if (!m_StretchX.empty() || !m_StretchY.empty())
        return;
    for (int i = 0; i < GetChildCount(); ++i) {
        CTaskNode* pNode = GetChildAt(i);
        if (!IsStretchable(pNode))
            continue;
        CUIElement* pChild = dynamic_cast<CUIElement*>(pNode);
        if (pChild == nullptr)
            continue;
        if (pChild->m_uStyle & UI_STYLE_STRETCH_X)
            m_StretchX.push_back(pChild);
        if (pChild->m_uStyle & UI_STYLE_STRETCH_Y)
            m_StretchY.push_back(pChild);
    }
    // AssignColumns needs ascending starts. The stable sort keeps members with equal starts in
    // child order.
    std::stable_sort(m_StretchX.begin(), m_StretchX.end(), [](const CUIElement* a, const CUIElement* b) {
        return a->m_Position.GetPixelX() < b->m_Position.GetPixelX();
    });
    std::stable_sort(m_StretchY.begin(), m_StretchY.end(), [](const CUIElement* a, const CUIElement* b) {
        return a->m_Position.GetPixelY() < b->m_Position.GetPixelY();
    });
}

void CUIElement::ClearStretchGroups()
{
    m_StretchX.clear();
    m_StretchY.clear();
}

namespace {
// Column (or row) of each member of a sorted group and the number of columns: a member whose
// start lies at or beyond the largest end seen so far opens a new column.
int AssignColumns(const std::vector<CUIElement*>& group, bool bHorizontal, std::vector<int>* pColumns)
{
    float fEdge = 0.0f;
    int nStarts = 0;
    pColumns->clear();
    for (const CUIElement* p : group) {
        const float fStart = bHorizontal ? p->GetPosition().GetPixelX() : p->GetPosition().GetPixelY();
        const float fLen = bHorizontal ? p->GetSize().GetPixelX() : p->GetSize().GetPixelY();
        // Starts 0, 100, 100 with lengths 100, 50, 80 give columns 0, 1, 1 and a count of 2. A
        // member with a negative start opens no column while the edge is still 0, so the count can
        // stay 0 for a filled group.
        if (fStart >= fEdge)
            ++nStarts;
        fEdge = std::max(fEdge, fStart + fLen);
        pColumns->push_back(std::max(0, nStarts - 1));
    }
    return nStarts;
}
} // namespace

// Spreads nDx over the columns of the X group and nDy over the rows of the Y group, then hands
// each member's share down to its own children.
void CUIElement::StretchChildren(int nDx, int nDy)
{
    BuildStretchGroups();
    for (int nAxis = 0; nAxis < 2; ++nAxis) {
        const bool bX = nAxis == 0;
        // A copy, so the walk keeps its members and their match with the columns even if a call
        // below changes the lists.
        const std::vector<CUIElement*> group = bX ? m_StretchX : m_StretchY;
        const int nDelta = bX ? nDx : nDy;
        std::vector<int> columns;
        int nCount = AssignColumns(group, bX, &columns);
        // A Y group lying wholly above 0 still counts as one row; an X group with no counted
        // column is skipped.
        if (!bX && !group.empty() && nCount < 1)
            nCount = 1;
        if (nCount <= 0 || group.empty())
            continue;
        // Division truncates toward zero, and the first columns take the remainder one pixel each.
        // 7 over 3 columns gives 3, 2, 2, and -7 gives -3, -2, -2, so the shares add up to the
        // delta.
        const int nShare = nDelta / nCount;
        const int nRest = std::abs(nDelta % nCount);
        int nPrevColumn = -1;
        for (size_t i = 0; i < group.size(); ++i) {
            CUIElement* pMember = group[i];
            const int nColumn = columns[i];
            int nMemberShare = nShare;
            if (nColumn < nRest)
                nMemberShare += nDelta < 0 ? -1 : 1;
            // Only the first member of a column pushes what lies beyond it; a second member in the
            // same column would move those elements twice.
            if (nColumn != nPrevColumn) {
                // Everything that starts beyond this member moves along with its growth.
                const float fEnd = bX ? pMember->m_Position.GetPixelX() + pMember->m_Size.GetPixelX()
                                      : pMember->m_Position.GetPixelY() + pMember->m_Size.GetPixelY();
                for (int c = 0; c < GetChildCount(); ++c) {
                    CTaskNode* pNode = GetChildAt(c);
                    if (!IsStretchable(pNode))
                        continue;
                    CUIElement* pOther = dynamic_cast<CUIElement*>(pNode);
                    if (pOther == nullptr)
                        continue;
                    const float fStart = bX ? pOther->m_Position.GetPixelX() : pOther->m_Position.GetPixelY();
                    // The end was taken before this member is resized, so a neighbour that touches
                    // it is moved too. The neighbour needs no stretch style of its own.
                    if (fStart >= fEnd) {
                        CUIPoint p(pOther->m_Position.GetPixelX(), pOther->m_Position.GetPixelY());
                        if (bX) p.x += static_cast<float>(nMemberShare);
                        else p.y += static_cast<float>(nMemberShare);
                        pOther->SetPosition(p);
                    }
                }
                nPrevColumn = nColumn;
            }
            // The other axis is passed as 0 because it has its own pass of the outer loop.
            if (bX) pMember->StretchChildren(nMemberShare, 0);
            else pMember->StretchChildren(0, nMemberShare);
            CUIPoint size(pMember->m_Size.GetPixelX(), pMember->m_Size.GetPixelY());
            if (bX) size.x += static_cast<float>(nMemberShare);
            else size.y += static_cast<float>(nMemberShare);
            pMember->SetSize(size);
        }
    }
}

void CUIElement::StretchChildrenBy(const CUIPoint& delta)
{
    // Fractions are cut toward zero: 3.9 becomes 3 and -3.9 becomes -3.
    StretchChildren(static_cast<int>(delta.GetPixelX()), static_cast<int>(delta.GetPixelY()));
}

// ---------------------------------------------------------------- draw order

int CUIElement::GetDrawLayer() const
{
    for (const CUIElement* p = this; p != nullptr; p = p->GetParent()) {
        // There are UI_DRAW_LAYER_COUNT layer lists: a larger layer would index past them, so it
        // draws in the top one.
        if (p->m_uDrawLayer != 255)
            return p->m_uDrawLayer < UI_DRAW_LAYER_COUNT ? p->m_uDrawLayer : UI_DRAW_LAYER_COUNT - 1;
        if (p->IsRoot())
            break;
    }
    // No element up to the root chose a layer; 255 stands for "take the parent's".
    return 2;
}

// A value of 254 defers to the parent, and 255 is the answer when no element up to the root holds
// anything else.
int CUIElement::GetKeyOrder() const
{
    for (const CUIElement* p = this; p != nullptr; p = p->GetParent()) {
        if (p->m_uKeyOrder != 254)
            return p->m_uKeyOrder;
        if (p->IsRoot())
            break;
    }
    return 255;
}

void CUIElement::CollectLayers(std::vector<CUIElement*> (&aLayers)[UI_DRAW_LAYER_COUNT])
{
    // Failing any of these tests leaves out the whole subtree, not just this element.
    if (!HasFlags(TASK_FLAG_DRAW) || !(m_uState & UI_STATE_INITIALISED) || GetUIServices().IsControllerHub(this))
        return;
    // The parent goes in before its children, so within one layer children are drawn over it.
    // Across layers the layer number decides.
    aLayers[GetDrawLayer()].push_back(this);
    for (int i = 0; i < GetChildCount(); ++i)
        if (CUIElement* pChild = dynamic_cast<CUIElement*>(GetChildAt(i)))
            pChild->CollectLayers(aLayers);
}

int CUIElement::DrawTree()
{
    IUIServices& services = GetUIServices();
    if (services.IsScreenshotWithoutUI())
        return 1;
    S_UI_GLOBALS& g = g_UIGlobals;
    CollectLayers(g.aLayers);
    // The shared highlight pulse moves once per drawn frame, before anything is drawn.
    g_UIHighlightPulse.Step();
    if (services.BeginDraw()) {
        for (auto& layer : g.aLayers)
            for (CUIElement* p : layer)
                p->Draw();
        services.EndDraw();
    }
    // The lists are shared and CollectLayers only appends, so they are emptied even when BeginDraw
    // failed; otherwise elements would be drawn again next frame.
    for (auto& layer : g.aLayers)
        layer.clear();
    return 1;
}

// Searches in the reverse of the draw order, highest layer first and last drawn first, so the
// element seen on top wins. Returns null when nothing takes the point.
CUIElement* CUIElement::FindMouseTarget(const CUIPoint& screen, bool bWheel)
{
    std::vector<CUIElement*> aLayers[UI_DRAW_LAYER_COUNT];
    CollectLayers(aLayers);
    for (int nLayer = UI_DRAW_LAYER_COUNT - 1; nLayer >= 0; --nLayer) {
        const std::vector<CUIElement*>& layer = aLayers[nLayer];
        for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
            CUIElement* p = *it;
            // A wheel target needs the wheel style on top of everything an ordinary mouse target
            // needs.
            const bool bTakes = bWheel ? (p->m_uStyle & UI_STYLE_WHEEL) != 0 && p->IsMouseTarget() : p->IsMouseTarget();
            if (bTakes && p->ContainsPoint(p->ConvertPoint(screen, nullptr)))
                return p;
        }
    }
    return nullptr;
}
