#pragma once
// The recipe window's panels make their controls the same way: made, added to the panel, placed
// at a pixel rectangle and shown.
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIElement.h"

#include <new>

template <class T>
T* AddRecipePart(CUIElement& owner, float x, float y, float w, float h)
{
    T* part = new (std::nothrow) T();
    if (part == nullptr)
        return nullptr;
    owner.AddChild(part);
    part->SetPosition(CUIPoint(x, y));
    part->SetSize(CUIPoint(w, h));
    part->Show();
    return part;
}

inline CUITextButton* AddRecipeButton(CUIElement& owner, const wchar_t* caption, float x, float y, float w, float h)
{
    CUITextButton* button = AddRecipePart<CUITextButton>(owner, x, y, w, h);
    if (button != nullptr)
        button->SetCaption(caption);
    return button;
}
