#pragma once
// The four option controls of the option pages. Each ties one control of the toolkit to a row
// descriptor and the byte (or bytes) it edits: binding reads the byte into the control (fixing
// an out-of-range byte in place), a change writes and applies it at once on a live row, and a
// non-live row waits for the page's Commit. Every change tells the page with 0x60018.
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/Controls/UISlider.h"
#include "Client/UI/Windows/Options/OptionTables.h"

#include <string>
#include <vector>

class CUINumberLabel;

enum EOptionCommand : int32_t {
    OPTCMD_CHOICE = 0x6000E,
    OPTCMD_CHECKED = 0x6000F,
    OPTCMD_UNCHECKED = 0x60010,
    OPTCMD_CHANGED = 0x60018,
};

class IOptionControl {
public:
    virtual ~IOptionControl() = default;
    // Reads the byte into the control (the change path runs, so live rows apply it).
    virtual void BindValue() = 0;
    // Non-live rows: writes and applies what the control shows.
    virtual void CommitValue() = 0;
    // Sets the control to the row's reset value through the change path.
    virtual void ResetValue() = 0;
    virtual int32_t GetShownValue() const = 0;
    virtual CUIElement* GetElement() = 0;
    virtual const void* GetDescriptor() const = 0;
};

// A slider row: the toolkit's slider over the row's range, its track image 191 between the arrow
// images 181..183 and 184..186, a 24 x 20 thumb drawn from frame skin 116, and a number label
// right of the track showing the value.
class COptionSlider : public CUISlider, public IOptionControl {
public:
    static constexpr float kWidth = 208.0f;
    static constexpr float kHeight = 20.0f;
    static constexpr float kThumbWidth = 24.0f;
    static constexpr float kArrowWidth = 14.0f;

    explicit COptionSlider(const S_OPTION_SLIDER& desc);

    bool Create();
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // Sets the value (clamped to the range) and runs the change path when it differs.
    void SetValue(int32_t value);
    int32_t GetValue() const { return m_nValue; }
    CUINumberLabel* GetNumberLabel() const { return m_pNumber; }
    // Left edge of the thumb, relative to the slider: centred on the value's track position and
    // kept between the arrows.
    float GetThumbLeft() const;

    void BindValue() override;
    void CommitValue() override;
    void ResetValue() override;
    int32_t GetShownValue() const override { return m_nValue; }
    CUIElement* GetElement() override { return this; }
    const void* GetDescriptor() const override { return &m_Desc; }

private:
    void Changed();
    // Shows a value without running the change path.
    void ShowValue(int32_t value);

    const S_OPTION_SLIDER& m_Desc;
    uint8_t* m_pByte = nullptr;
    int32_t m_nValue = 0;
    int32_t m_bCreated = 0;
    int32_t m_bShowing = 0;
    CUINumberLabel* m_pNumber = nullptr;
};

class COptionRadioGroup : public CUIRadioGroup, public IOptionControl {
public:
    explicit COptionRadioGroup(const S_OPTION_CHOICE& desc);

    bool Create();
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    void BindValue() override;
    void CommitValue() override;
    void ResetValue() override;
    int32_t GetShownValue() const override { return GetSelectedIndex(); }
    CUIElement* GetElement() override { return this; }
    const void* GetDescriptor() const override { return &m_Desc; }

private:
    const S_OPTION_CHOICE& m_Desc;
    uint8_t* m_pByte = nullptr;
    int32_t m_bCreated = 0;
};

class COptionCheckGroup : public CUIControl, public IOptionControl {
public:
    explicit COptionCheckGroup(const S_OPTION_CHECKS& desc);

    bool Create();
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int GetBoxCount() const { return static_cast<int>(m_Boxes.size()); }
    CUICheckBox* GetBox(int i) const { return (i >= 0 && i < GetBoxCount()) ? m_Boxes[i] : nullptr; }
    // Sets box i and runs the change path.
    void SetBox(int i, bool checked);

    void BindValue() override;
    void CommitValue() override;
    void ResetValue() override;
    // Bit i: box i checked.
    int32_t GetShownValue() const override;
    CUIElement* GetElement() override { return this; }
    const void* GetDescriptor() const override { return &m_Desc; }

private:
    void BoxChanged(int i);

    const S_OPTION_CHECKS& m_Desc;
    uint8_t* m_pBytes = nullptr;
    std::vector<CUICheckBox*> m_Boxes;
    int32_t m_bCreated = 0;
};

class COptionComboBox : public CUIComboBox, public IOptionControl {
public:
    explicit COptionComboBox(const S_OPTION_COMBO& desc);

    bool Create();
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    // Reads the items again (the provider's list may have been rebuilt); the combo keeps copies.
    void ReloadItems();
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    const std::wstring& GetItemText(int i) const { return m_Items[static_cast<size_t>(i)]; }

    void BindValue() override;
    void CommitValue() override;
    void ResetValue() override;
    int32_t GetShownValue() const override { return GetSelectedIndex(); }
    CUIElement* GetElement() override { return this; }
    const void* GetDescriptor() const override { return &m_Desc; }

private:
    void Changed();

    const S_OPTION_COMBO& m_Desc;
    uint8_t* m_pByte = nullptr;
    std::vector<std::wstring> m_Items;
    int32_t m_bCreated = 0;
};
