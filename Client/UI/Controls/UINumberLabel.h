#pragma once
// A label that shows a number, or a pair such as 12/30 whose parts may have colours of their
// own, formatted from option flags: sign, one decimal, a unit suffix and the pair format taken
// from text table 1.
#include "Client/UI/Controls/UILabel.h"

#include <cstdint>

// Format flags.
enum EUINumberFormat : uint16_t {
    UI_NUMBER_PLUS_SIGN = 0x1,
    UI_NUMBER_UNIT_A = 0x2,      // text 294
    UI_NUMBER_UNIT_B = 0x4,      // text 269
    UI_NUMBER_ONE_DECIMAL = 0x8,
    UI_NUMBER_UNIT_C = 0x10,     // text 295
    UI_NUMBER_UNIT_D = 0x20,     // text 296
    UI_NUMBER_UNIT_E = 0x40,     // text 297
    UI_NUMBER_UNIT_F = 0x80,     // text 298
    UI_NUMBER_UNIT_G = 0x100,    // text 299
    UI_NUMBER_UNIT_H = 0x200,    // text 389
    UI_NUMBER_PAIR_B = 0x400,    // pair format text 364
    UI_NUMBER_PAIR_C = 0x800,    // pair format text 365 (otherwise 363)
};

// Colour option: the two numbers of a pair have colours of their own.
constexpr uint32_t UI_NUMBER_SEPARATE_COLOURS = 0x2;
// Private sub-id by which a composite sets the value (payload word 0).
constexpr int32_t UI_PART_SET_NUMBER = 0x20006;

class CUINumberLabel : public CUILabel {
public:
    static constexpr int kBufferChars = 128;

    CUINumberLabel();

    // ---- Virtual slots ----
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_NUMBER_LABEL; }
    // The value truncated to an integer into payload word 0.
    void GetValue(S_TASK_MESSAGE& msg) override;
    void SetValue(const S_TASK_MESSAGE& msg) override { SetValue(static_cast<int32_t>(msg.anParam[0])); }

    // ---- Values: refresh when changed, notification 1 in every case ----
    void SetValue(int32_t value);
    void SetUnsignedValue(uint32_t value);
    void SetFloatValue(float value);
    // Turns the pair display on; nothing when it is on and the value is unchanged.
    void SetSecondValue(int32_t value);
    void SetSecondUnsigned(uint32_t value);
    void SetPairMode(bool on);
    // Flags are added, never removed.
    void AddFormatFlags(uint16_t flags);
    void SetColours(CColor32 first, CColor32 second, CColor32 text);
    void SetSecondColour(CColor32 colour);
    void SetSeparateColours(bool on);

    double GetNumber() const { return m_fValue; }
    double GetSecondNumber() const { return m_fSecondValue; }
    uint16_t GetFormatFlags() const { return m_uFormatFlags; }
    bool IsPairShown() const { return m_nPairDisplay != 0; }
    // Character counts of the three runs of a formatted pair.
    int32_t GetFirstLength() const { return m_nFirstLength; }
    int32_t GetMiddleLength() const { return m_nMiddleLength; }
    int32_t GetSecondLength() const { return m_nSecondLength; }

    // Formats one number with the label's flags into the buffer; the length, 0 (empty) when it
    // does not fit. A unit text that does not fit the remaining room is left off.
    int FormatNumber(double value, wchar_t* buffer, int capacity) const;
    void Refresh();

private:
    void StoreValue(double value);
    void StoreSecond(double value);

    uint32_t m_uColourOptions;
    double m_fValue;
    double m_fSecondValue;
    int32_t m_nPairDisplay;
    uint16_t m_uFormatFlags;
    int32_t m_nFirstLength;
    int32_t m_nSecondLength;
    int32_t m_nMiddleLength;
    CColor32 m_FirstColour;
    CColor32 m_SecondColour;
};
