/*
 * Defines the shared field state; a view index outside the array yields null.
 */
#include "Client/Render/Field/FieldRenderState.h"

S_FIELD_RENDER_STATE g_FieldRenderState;

const S_FIELD_VIEW* GetCurrentFieldView()
{
    const int32_t view = g_FieldRenderState.nCurrentView;
    return view >= 0 && view < kFieldViewCount ? &g_FieldRenderState.aViews[view] : nullptr;
}
