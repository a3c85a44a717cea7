/*
 * Keeps the rows of a two-column list and ties that store to the control that owns it. Create
 * makes the source once, hands it to the base list view and lays out the columns; rows are then
 * changed through the source and read back through the data source interface. The text column is
 * refitted to the client width when the size or the column's start changes.
 */
#include "Client/UI/Lists/UITextList.h"

#include <new>

namespace {

// A null text becomes an empty one, so a stored row can always hand out a valid string.
std::wstring CutText(const wchar_t* text)
{
    std::wstring s = text != nullptr ? text : L"";
    if (s.size() > CUITextListSource::kMaxText)
        s.resize(CUITextListSource::kMaxText);
    return s;
}

} // namespace

void CUITextListSource::AddRow(int32_t entryId, const wchar_t* text)
{
    m_Rows.push_back({entryId, 1, 0, CutText(text)});
}

void CUITextListSource::InsertRow(int32_t index, int32_t entryId, const wchar_t* text)
{
    // An index equal to the row count is outside as well and appends, as does any index on an
    // empty list.
    if (index < 0 || index >= static_cast<int32_t>(m_Rows.size()))
        AddRow(entryId, text);
    else
        m_Rows.insert(m_Rows.begin() + index, S_ROW{entryId, 1, 0, CutText(text)});
}

void CUITextListSource::SetRowText(int32_t row, const wchar_t* text)
{
    if (Valid(row))
        m_Rows[static_cast<size_t>(row)].text = CutText(text);
}

void CUITextListSource::RemoveRow(int32_t row)
{
    if (Valid(row))
        m_Rows.erase(m_Rows.begin() + row);
}

const wchar_t* CUITextListSource::GetRowText(int32_t row) const
{
    return Valid(row) ? m_Rows[static_cast<size_t>(row)].text.c_str() : nullptr;
}

void CUITextListSource::SetRowImage(int32_t row, int32_t imageId)
{
    if (Valid(row))
        m_Rows[static_cast<size_t>(row)].nImageId = imageId;
}

intptr_t CUITextListSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    if (pStyle != nullptr)
        *pStyle = 0;
    if (!Valid(row))
        return 0;
    const S_ROW& r = m_Rows[static_cast<size_t>(row)];
    // The meaning of the result depends on the column: an image id for column 0, otherwise the
    // address of the row's own text. That address holds only until the text is set again or the
    // rows change.
    return column == 0 ? static_cast<intptr_t>(r.nImageId) : reinterpret_cast<intptr_t>(r.text.c_str());
}

int32_t CUITextListSource::GetEntryId(int32_t row)
{
    return Valid(row) ? m_Rows[static_cast<size_t>(row)].nEntryId : UI_LIST_NO_ENTRY;
}

void CUITextListSource::SetRowEnabled(int32_t row, bool enabled)
{
    if (Valid(row))
        m_Rows[static_cast<size_t>(row)].nEnabled = enabled ? 1 : 0;
}

bool CUITextListSource::IsRowEnabled(int32_t row)
{
    return Valid(row) && m_Rows[static_cast<size_t>(row)].nEnabled != 0;
}

CUITextList::CUITextList()
{
    SetTypeCode(UI_CONTROL_TEXT_LIST);
}

CUITextList::~CUITextList()
{
    // The base destructor runs after this body and must not find m_pSource pointing at the object
    // deleted here. A source set from elsewhere is left alone.
    if (m_pSource == m_pOwnSource)
        m_pSource = nullptr;
    delete m_pOwnSource;
}

bool CUITextList::Create()
{
    if (!CUIListView::Create())
        return false;
    // A repeated Create keeps the existing source together with its rows.
    if (m_pOwnSource == nullptr) {
        m_pOwnSource = new (std::nothrow) CUITextListSource(m_fTextSize);
        if (m_pOwnSource == nullptr)
            return false;
    }
    SetDataSource(m_pOwnSource);
    const float xs[2] = {0.0f, 0.0f};
    const float widths[2] = {0.0f, 100.0f};
    SetColumns(2, xs, widths, 0.0f);
    // Replaces the 100 passed to SetColumns with the real client width; the column starts at 0
    // here, so nothing is subtracted.
    m_afColumnWidth[1] = GetClientSize().GetPixelX();
    return true;
}

void CUITextList::SetSize(const CUIPoint& size)
{
    CUIListView::SetSize(size);
    // Keeps the right edge of the text at the client edge: a client width of 200 with the column
    // at 20 leaves 180.
    m_afColumnWidth[1] = GetClientSize().GetPixelX() - m_afColumnX[1];
}

void CUITextList::SetTextColumnX(float x)
{
    m_afColumnX[1] = x;
    m_afColumnWidth[1] = GetClientSize().GetPixelX() - x;
}
