/*
 * Holds the data behind the option pages: which rows a page has, which control edits each row,
 * where its byte lies and which function, if one is set, applies it. A page asks for its rows and
 * their number, and each row points to a descriptor whose accessor yields the byte's address. All
 * the bytes belong to g_UserOptions except the display mode, which lives in g_DisplayModeOptions
 * with its own list of names. ResolveOptionReset and GetDisplayModeNames supply the reset values
 * and names that a descriptor leaves open.
 */
#include "Client/UI/Windows/Options/OptionTables.h"

#include "Client/Data/UserOptions.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Client/UI/Windows/Options/OptionApply.h"

namespace {

// One accessor per option byte.
template <int N>
uint8_t* OptionByte()
{
    // Each N makes its own function, so a plain function pointer in a table is enough to name a
    // byte. An N outside the array fails to compile. For a check row only the first byte is tested
    // this way: OptionByte<39> with 5 boxes also reaches bytes 40 to 43.
    static_assert(N >= 0 && N < kOptionByteCount, "an option byte");
    return &g_UserOptions.OptionBytes[N];
}

uint8_t* DisplayModeByte()
{
    return &g_DisplayModeOptions.nSelected;
}

// The digits in a name are the page and the row, counted from 0. Together the descriptors cover
// bytes 0 to 52 and 165 to 191 once each, though not in page order: byte 50 is on page 1, bytes 51
// and 52 on page 3. A new row must not take a byte that a check row already spans.
const S_OPTION_CHOICE kChoice0_0 = {2, 153, &OptionByte<0>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice0_1 = {2, 151, &OptionByte<1>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice0_2 = {3, 154, &OptionByte<2>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice0_3 = {3, 154, &OptionByte<3>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice0_4 = {3, 154, &OptionByte<4>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_SLIDER kSlider1_0 = {50, 200, 1, &OptionByte<5>, nullptr, kOptionResetDefault, 0};
const S_OPTION_SLIDER kSlider1_1 = {50, 200, 1, &OptionByte<6>, nullptr, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice1_2 = {2, 157, &OptionByte<7>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice1_3 = {2, 157, &OptionByte<8>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_SLIDER kSlider1_4 = {0, 10, 1, &OptionByte<9>, nullptr, kOptionResetDefault, 0};
// The first number is the count of boxes, and each box has its own byte: 3 boxes from byte 10 take
// 10, 11 and 12, and the next row starts at 13. The reset value has one bit for each box, so 7
// (binary 111) checks all three.
const S_OPTION_CHECKS kChecks1_5 = {3, 149, &OptionByte<10>, nullptr, 7, 0};
const S_OPTION_CHECKS kChecks1_6 = {2, 150, &OptionByte<13>, nullptr, 3, 0};
const S_OPTION_CHOICE kChoice1_7 = {3, 369, &OptionByte<50>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice2_0 = {2, 151, &OptionByte<15>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice2_1 = {2, 151, &OptionByte<16>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice2_2 = {2, 155, &OptionByte<17>, &ApplyKeySetMode, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice2_3 = {2, 151, &OptionByte<18>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHECKS kChecks2_4 = {5, 158, &OptionByte<19>, nullptr, 0, 1};
// 16 is bit 4 alone, so a reset checks the fifth box, byte 28, and clears the other four.
const S_OPTION_CHECKS kChecks2_5 = {5, 159, &OptionByte<24>, nullptr, 16, 1};
const S_OPTION_SLIDER kSlider2_6 = {1, 10, 1, &OptionByte<29>, nullptr, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice2_7 = {3, 379, &OptionByte<30>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHECKS kChecks3_0 = {2, 307, &OptionByte<31>, nullptr, 3, 1};
const S_OPTION_SLIDER kSlider3_1 = {1, 100, 1, &OptionByte<33>, nullptr, kOptionResetDefault, 1};
const S_OPTION_CHECKS kChecks3_2 = {3, 308, &OptionByte<34>, nullptr, 7, 1};
const S_OPTION_CHECKS kChecks3_3 = {2, 309, &OptionByte<37>, nullptr, 3, 1};
const S_OPTION_CHECKS kChecks3_4 = {5, 310, &OptionByte<39>, nullptr, 31, 1};
const S_OPTION_COMBO kCombo3_5 = {3, 161, nullptr, &OptionByte<44>, nullptr, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice3_6 = {3, 370, &OptionByte<51>, nullptr, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice3_7 = {2, 151, &OptionByte<52>, nullptr, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice4_0 = {2, 151, &OptionByte<45>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_COMBO kCombo4_1 = {4, 160, nullptr, &OptionByte<46>, nullptr, kOptionResetDefault, 0};
const S_OPTION_COMBO kCombo4_2 = {4, 160, nullptr, &OptionByte<47>, nullptr, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice4_3 = {2, 151, &OptionByte<48>, nullptr, 0, kOptionResetDefault, 0};
const S_OPTION_CHOICE kChoice4_4 = {2, 151, &OptionByte<49>, nullptr, 0, kOptionResetDefault, 0};
// No fixed count or text list here: GetDisplayModeNames supplies the entries when asked. The reset
// value is a literal 0 because this byte lies outside the option array and has no default there.
const S_OPTION_COMBO kCombo5_0 = {0, -1, &GetDisplayModeNames, &DisplayModeByte, &ApplyDisplayMode, 0, 0};
const S_OPTION_SLIDER kSlider5_1 = {1, 100, 1, &OptionByte<165>, nullptr, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider5_2 = {1, 100, 1, &OptionByte<166>, &ApplyScreenGamma, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice5_3 = {3, 152, &OptionByte<167>, &ApplyOption167, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice5_4 = {2, 151, &OptionByte<168>, &ApplyOption168, 0, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider5_5 = {1, 100, 1, &OptionByte<169>, nullptr, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider5_6 = {1, 100, 1, &OptionByte<170>, &ApplyActorRange, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice5_7 = {2, 151, &OptionByte<171>, &ApplyOptionalEffects, 0, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider5_8 = {1, 100, 1, &OptionByte<172>, &ApplyEffectCount, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice6_0 = {4, 306, &OptionByte<173>, &ApplyGraphicsQuality, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice6_1 = {3, 156, &OptionByte<174>, &ApplyOption174, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice6_2 = {2, 151, &OptionByte<175>, &ApplyOption175, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice6_3 = {3, 425, &OptionByte<176>, &ApplyOption176, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice6_4 = {2, 151, &OptionByte<177>, &ApplyOption177, 0, kOptionResetDefault, 1};
const S_OPTION_CHOICE kChoice7_0 = {3, 300, &OptionByte<178>, &ApplyMusicOptions, 0, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider7_1 = {1, 100, 1, &OptionByte<179>, &ApplyMusicOptions, kOptionResetDefault, 1};
// Both check rows, bytes 180 to 185, go through ApplySoundGroups, while each slider below has a
// function of its own.
const S_OPTION_CHECKS kChecks8_0 = {3, 311, &OptionByte<180>, &ApplySoundGroups, 7, 1};
const S_OPTION_CHECKS kChecks8_1 = {3, 312, &OptionByte<183>, &ApplySoundGroups, 7, 1};
const S_OPTION_SLIDER kSlider8_2 = {1, 100, 1, &OptionByte<186>, &ApplySoundGroup1, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider8_3 = {1, 100, 1, &OptionByte<187>, &ApplySoundGroup2, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider8_4 = {1, 100, 1, &OptionByte<188>, &ApplySoundGroup3, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider8_5 = {1, 100, 1, &OptionByte<189>, &ApplySoundGroup4, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider8_6 = {1, 100, 1, &OptionByte<190>, &ApplySoundGroup5, kOptionResetDefault, 1};
const S_OPTION_SLIDER kSlider8_7 = {1, 100, 1, &OptionByte<191>, &ApplySoundGroup6, kOptionResetDefault, 1};

// The fields are the label's index, the descriptor, its kind and the help text. The descriptor is
// an untyped pointer, so the kind has to match its type or the page builds the wrong control over
// it. COptionPage::UpdateRowStates addresses the first four rows by position.
const S_OPTION_ROW kPage0[] = {
    {0, &kChoice0_0, OPTION_CHOICE, 246},
    {1, &kChoice0_1, OPTION_CHOICE, 247},
    {2, &kChoice0_2, OPTION_CHOICE, 248},
    {3, &kChoice0_3, OPTION_CHOICE, 423},
    {4, &kChoice0_4, OPTION_CHOICE, 424},
};
// A label of -1 continues the row above: row 6 shows no label and shares one separator with row 5.
const S_OPTION_ROW kPage1[] = {
    {5, &kSlider1_0, OPTION_SLIDER, 249},
    {6, &kSlider1_1, OPTION_SLIDER, 250},
    {7, &kChoice1_2, OPTION_CHOICE, 251},
    {8, &kChoice1_3, OPTION_CHOICE, 252},
    {9, &kSlider1_4, OPTION_SLIDER, 253},
    {10, &kChecks1_5, OPTION_CHECKS, 254},
    {-1, &kChecks1_6, OPTION_CHECKS, 254},
    {58, &kChoice1_7, OPTION_CHOICE, 366},
};
const S_OPTION_ROW kPage2[] = {
    {12, &kChoice2_0, OPTION_CHOICE, 255},
    {13, &kChoice2_1, OPTION_CHOICE, 256},
    {14, &kChoice2_2, OPTION_CHOICE, 257},
    {15, &kChoice2_3, OPTION_CHOICE, 258},
    {16, &kChecks2_4, OPTION_CHECKS, 259},
    {-1, &kChecks2_5, OPTION_CHECKS, -1},
    {17, &kSlider2_6, OPTION_SLIDER, 260},
    {62, &kChoice2_7, OPTION_CHOICE, 380},
};
const S_OPTION_ROW kPage3[] = {
    {18, &kChecks3_0, OPTION_CHECKS, 263},
    {19, &kSlider3_1, OPTION_SLIDER, 264},
    {20, &kChecks3_2, OPTION_CHECKS, 265},
    {-1, &kChecks3_3, OPTION_CHECKS, -1},
    {21, &kChecks3_4, OPTION_CHECKS, 266},
    {22, &kCombo3_5, OPTION_COMBO, 267},
    {59, &kChoice3_6, OPTION_CHOICE, 367},
    {60, &kChoice3_7, OPTION_CHOICE, 368},
};
const S_OPTION_ROW kPage4[] = {
    {23, &kChoice4_0, OPTION_CHOICE, 261},
    {24, &kCombo4_1, OPTION_COMBO, 375},
    {25, &kCombo4_2, OPTION_COMBO, 376},
    {26, &kChoice4_3, OPTION_CHOICE, 262},
    {30, &kChoice4_4, OPTION_CHOICE, 268},
};
// Nine rows are the most a page has: the last one starts at 18 + 8 * 36 = 306 and its separator at
// 328, just above the buttons at 338. A tenth would start at 342, on top of them.
const S_OPTION_ROW kPage5[] = {
    {32, &kCombo5_0, OPTION_COMBO, 328},
    {33, &kSlider5_1, OPTION_SLIDER, 329},
    {34, &kSlider5_2, OPTION_SLIDER, 330},
    {35, &kChoice5_3, OPTION_CHOICE, 331},
    {36, &kChoice5_4, OPTION_CHOICE, 332},
    {39, &kSlider5_5, OPTION_SLIDER, 333},
    {40, &kSlider5_6, OPTION_SLIDER, 349},
    {47, &kChoice5_7, OPTION_CHOICE, 350},
    {57, &kSlider5_8, OPTION_SLIDER, 351},
};
const S_OPTION_ROW kPage6[] = {
    {42, &kChoice6_0, OPTION_CHOICE, 334},
    {43, &kChoice6_1, OPTION_CHOICE, 335},
    {44, &kChoice6_2, OPTION_CHOICE, 336},
    {45, &kChoice6_3, OPTION_CHOICE, 337},
    {46, &kChoice6_4, OPTION_CHOICE, 338},
};
const S_OPTION_ROW kPage7[] = {
    {48, &kChoice7_0, OPTION_CHOICE, 339},
    {49, &kSlider7_1, OPTION_SLIDER, 340},
};
const S_OPTION_ROW kPage8[] = {
    {50, &kChecks8_0, OPTION_CHECKS, 341},
    {-1, &kChecks8_1, OPTION_CHECKS, -1},
    {51, &kSlider8_2, OPTION_SLIDER, 342},
    {52, &kSlider8_3, OPTION_SLIDER, 401},
    {53, &kSlider8_4, OPTION_SLIDER, 402},
    {54, &kSlider8_5, OPTION_SLIDER, 403},
    {55, &kSlider8_6, OPTION_SLIDER, 343},
    {56, &kSlider8_7, OPTION_SLIDER, 404},
};

const S_OPTION_ROW* const kPages[kOptionPageCount] = {kPage0, kPage1, kPage2, kPage3, kPage4, kPage5, kPage6, kPage7, kPage8};
// Kept by hand beside the arrays: a count too high makes Build read past the page's table, one too
// low drops its last rows.
const int kRowCounts[kOptionPageCount] = {5, 8, 8, 8, 5, 9, 5, 2, 8};

} // namespace

const S_OPTION_ROW* GetOptionPageRows(int page)
{
    return (page >= 0 && page < kOptionPageCount) ? kPages[page] : nullptr;
}

int GetOptionRowCount(int page)
{
    return (page >= 0 && page < kOptionPageCount) ? kRowCounts[page] : 0;
}

int32_t ResolveOptionReset(OptionAccessor accessor, int32_t reset)
{
    if (reset != kOptionResetDefault)
        return reset;
    const uint8_t* p = accessor != nullptr ? accessor() : nullptr;
    const uint8_t* first = g_UserOptions.OptionBytes;
    // The distance from the start of the array is the byte's index: OptionByte<33> gives 33 and so
    // the default of byte 33. A missing accessor or a byte elsewhere, such as the display mode's,
    // gives 0.
    if (p == nullptr || p < first || p >= first + kOptionByteCount)
        return 0;
    return GetDefaultOptionByte(static_cast<int>(p - first));
}

int GetDisplayModeNames(const std::vector<std::wstring>** items)
{
    // Without modes the caller gets a null list and 0. The items pointer may itself be null when
    // only the count is wanted.
    if (g_DisplayModeOptions.nCount == 0 || g_DisplayModeOptions.labels.empty()) {
        if (items != nullptr)
            *items = nullptr;
        return 0;
    }
    // The caller gets the address of the global vector, not a copy, so a rebuild of the labels
    // changes what it sees.
    if (items != nullptr)
        *items = &g_DisplayModeOptions.labels;
    return static_cast<int>(g_DisplayModeOptions.labels.size());
}
