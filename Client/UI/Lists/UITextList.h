/*
 * Pairs a vector of rows with a list view that owns one such store. Callers change rows through
 * the pointer from GetTextSource, which is null until Create has made the source. The list view is
 * given the same object as its data source, so both sides work on one set of rows.
 */
#pragma once
// A list with its own simple source of text rows (entry id, enabled flag, image id, text),
// column 0 the row image and column 1 the text across the client width.
#include "Client/UI/UIController.h"
#include "Client/UI/Lists/UIListView.h"

#include <string>
#include <vector>

class CUITextListSource : public IUIDataSource {
public:
    static constexpr size_t kMaxText = 255;

    // The width given here is what GetCellWidth reports for column 0.
    explicit CUITextListSource(float contentWidth = 0.0f) : m_fContentWidth(contentWidth) {}

    void AddRow(int32_t entryId, const wchar_t* text);
    void InsertRow(int32_t index, int32_t entryId, const wchar_t* text);
    void SetRowText(int32_t row, const wchar_t* text);
    void RemoveRow(int32_t row);
    const wchar_t* GetRowText(int32_t row) const;
    void SetRowImage(int32_t row, int32_t imageId);

    int32_t GetCount() override { return static_cast<int32_t>(m_Rows.size()); }
    int32_t GetColumnCount() override { return 2; }
    // Has to agree with GetCell: kind 1 goes with the number in column 0, kind 0 with the text
    // pointer in column 1.
    int32_t GetColumnKind(int32_t column) override { return column == 0 ? 1 : 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    float GetCellWidth(int32_t column) override { return column == 0 ? m_fContentWidth : 0.0f; }
    int32_t GetEntryId(int32_t row) override;
    void SetRowEnabled(int32_t row, bool enabled) override;
    bool IsRowEnabled(int32_t row) override;
    void Clear() override { m_Rows.clear(); }

private:
    struct S_ROW {
        int32_t nEntryId;
        int32_t nEnabled;
        int32_t nImageId;
        std::wstring text;
    };
    // Guards the row access of the methods; on an empty list it rejects every index.
    bool Valid(int32_t row) const { return row >= 0 && row < static_cast<int32_t>(m_Rows.size()); }

    float m_fContentWidth;
    std::vector<S_ROW> m_Rows;
};

class CUITextList : public CUIListView {
public:
    CUITextList();
    ~CUITextList() override;

    bool Create() override;
    void SetSize(const CUIPoint& size) override;
    void SetTextColumnX(float x);
    // The source is deleted with the list, so the pointer must not be kept longer.
    CUITextListSource* GetTextSource() const { return m_pOwnSource; }

private:
    CUITextListSource* m_pOwnSource = nullptr;
};
