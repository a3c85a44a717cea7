#pragma once
// The controllers' refresh cases act on a bound control only when it carries the type code the
// case names: the control as that class, or null.
#include "Client/UI/UIElement.h"

#include <cstdint>

template <class T>
T* AsBoundControl(CUIElement* control, int32_t typeCode)
{
    return control != nullptr && control->GetTypeCode() == typeCode ? dynamic_cast<T*>(control) : nullptr;
}
