/*
 * Chooses and makes the render modules that suit the graphics card. CreateModule reads the
 * capabilities, finds the first fitting row of the factory table and calls its maker. Makers for
 * the marker, actor, effect and shadow-map kinds go on to a creator function that has been
 * installed through the setters, while sky, field and water rows name their makers directly. The
 * installed pointers live in one shared source object, which also makes the blob shadow and the
 * overlay without using the table.
 */
#include "Client/Render/Passes/RenderModuleFactory.h"

#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/Sky/GradientSkyModule.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/WaterReflectionModule.h"

namespace {

// The module kinds are drawn by the world-drawing code that the game installs here; a kind whose
// maker is not installed makes nothing and the passes of that kind are skipped.
using PFN_CREATE_MARKER_MODULE = CRenderModule* (*)(bool fixedFunction);
// Declared ahead of its body because the makers below use it, while the body needs the source
// class defined after the table.
PFN_CREATE_MARKER_MODULE& MarkerModuleCreator();

CRenderModule* CreateMarkerModuleShader2()
{
    const PFN_CREATE_MARKER_MODULE create = MarkerModuleCreator();
    return create ? create(false) : nullptr;
}

CRenderModule* CreateMarkerModuleFixed()
{
    const PFN_CREATE_MARKER_MODULE create = MarkerModuleCreator();
    return create ? create(true) : nullptr;
}

using PFN_CREATE_ACTOR_MODULE = CRenderModule* (*)(EActorModuleVariant);
PFN_CREATE_ACTOR_MODULE& ActorModuleCreator();

// The three actor rows share this one installed creator and differ only in the variant they pass
// to it.
CRenderModule* CreateActorModule(EActorModuleVariant variant)
{
    const PFN_CREATE_ACTOR_MODULE create = ActorModuleCreator();
    return create ? create(variant) : nullptr;
}

CRenderModule* CreateActorModuleShader2()
{
    return CreateActorModule(ACTOR_VARIANT_SM2);
}

CRenderModule* CreateActorModuleFixed()
{
    return CreateActorModule(ACTOR_VARIANT_FIXED);
}

CRenderModule* CreateActorModuleShader3()
{
    return CreateActorModule(ACTOR_VARIANT_SM3);
}

using PFN_CREATE_SHADOW_MAP = CRenderModule* (*)();
PFN_CREATE_SHADOW_MAP& ShadowMapModuleCreator();

using PFN_CREATE_EFFECT_MODULE = CRenderModule* (*)(bool shaders);
PFN_CREATE_EFFECT_MODULE& EffectModuleCreator();

// The flag runs the opposite way to the marker's: true asks for shaders here, whereas true asks
// the marker creator for the fixed-function form.
CRenderModule* CreateEffectModuleShader()
{
    const PFN_CREATE_EFFECT_MODULE create = EffectModuleCreator();
    return create ? create(true) : nullptr;
}

CRenderModule* CreateEffectModuleNoShader()
{
    const PFN_CREATE_EFFECT_MODULE create = EffectModuleCreator();
    return create ? create(false) : nullptr;
}

CRenderModule* CreateShadowMapModule()
{
    const PFN_CREATE_SHADOW_MAP create = ShadowMapModuleCreator();
    return create ? create() : nullptr;
}

} // namespace

// Row order matters, since the search takes the first fit. Shader rows with minimum level 3 stand
// before the fixed rows with minimum 0, which would otherwise win on capable cards too.
const S_RENDER_MODULE_FACTORY kRenderModuleFactories[kRenderModuleFactoryCount] = {
    {RENDER_MODULE_MARKER, CreateMarkerModuleShader2, 0, 3, 3, 0}, {RENDER_MODULE_MARKER, CreateMarkerModuleFixed, 1, 0, 0, 0},
    {RENDER_MODULE_SKY, CreateSkyModuleShader2, 0, 3, 3, 0}, {RENDER_MODULE_SKY, CreateSkyModuleFixed, 1, 0, 0, 0},
    {RENDER_MODULE_FIELD, CreateFieldModuleShader2, 0, 3, 3, 0}, {RENDER_MODULE_FIELD, CreateFieldModuleFixed, 1, 0, 0, 0},
    {RENDER_MODULE_FIELD, CreateFieldModuleShader3, 0, 5, 5, 1}, {RENDER_MODULE_ACTOR, CreateActorModuleShader2, 0, 3, 3, 0},
    {RENDER_MODULE_ACTOR, CreateActorModuleFixed, 1, 0, 0, 0}, {RENDER_MODULE_ACTOR, CreateActorModuleShader3, 0, 5, 5, 1},
    {RENDER_MODULE_EFFECT, CreateEffectModuleShader, 0, 3, 3, 0}, {RENDER_MODULE_EFFECT, CreateEffectModuleNoShader, 1, 0, 0, 0},
    {RENDER_MODULE_SHADOW_MAP, CreateShadowMapModule, 0, 3, 3, 1}, {RENDER_MODULE_WATER, CreateWaterReflectionModule, 2, 0, 0, 0},
    {RENDER_MODULE_WATER_STEP, CreateWaterStepModule, 0, 3, 3, 0},
};

const S_RENDER_MODULE_FACTORY* FindModuleFactory(int32_t type, const S_GRAPHICS_CAPS& caps)
{
    // For a field module at levels 5 and 5, the shader 2 row is returned with high quality off;
    // with it on, that row and the fixed one are passed over and the shader 3 row is returned. At
    // levels 0 and 0 with it off, the fixed row fits.
    for (const S_RENDER_MODULE_FACTORY& row : kRenderModuleFactories) {
        if (row.nType != type)
            continue;
        if (caps.nVsLevel < row.nMinVsLevel || caps.nPsLevel < row.nMinPsLevel)
            continue;
        // With high quality on, field and actor renderers take only their high-quality row. The
        // shadow-map row's high-quality column is deliberately not read: shader model 2 with
        // shadow option 2 gets the shadow map.
        if ((type == RENDER_MODULE_FIELD || type == RENDER_MODULE_ACTOR) && caps.nHighQuality && !row.nNeedsHighQuality)
            continue;
        return &row;
    }
    // Also reached by field and actor types when high quality is on but a level is below 5, as
    // their other rows are passed over.
    return nullptr;
}

const S_RENDER_MODULE_FACTORY* FindModuleFactory(int32_t type)
{
    S_GRAPHICS_CAPS caps;
    // Without capabilities no row can be judged, so the caller gets null and CreateModule makes
    // nothing.
    if (!g_GraphicsTask.GetCaps(caps))
        return nullptr;
    return FindModuleFactory(type, caps);
}

namespace {

class CFactoryModuleSource : public IRenderModuleSource {
public:
    CRenderModule* CreateModule(int32_t type) override
    {
        // The capabilities are read afresh on each call, so a later module follows any change in
        // them. Null can mean that no row fits or that the row's creator is not installed.
        const S_RENDER_MODULE_FACTORY* row = FindModuleFactory(type);
        return row && row->pfnCreate ? row->pfnCreate() : nullptr;
    }
    CShadowModule* CreateBlobShadow() override { return m_pfnCreateBlob ? m_pfnCreateBlob() : nullptr; }
    CWorldOverlay* CreateOverlay() override { return m_pfnCreateOverlay ? m_pfnCreateOverlay() : nullptr; }

    // These start null, and a null creator makes its kind come back as null rather than fail.
    CWorldOverlay* (*m_pfnCreateOverlay)() = nullptr;
    PFN_CREATE_ACTOR_MODULE m_pfnCreateActor = nullptr;
    PFN_CREATE_SHADOW_MAP m_pfnCreateShadowMap = nullptr;
    PFN_CREATE_MARKER_MODULE m_pfnCreateMarker = nullptr;
    PFN_CREATE_EFFECT_MODULE m_pfnCreateEffect = nullptr;
    CShadowModule* (*m_pfnCreateBlob)() = nullptr;
};

CFactoryModuleSource& FactorySource()
{
    // Built on first use, so a setter can run even during static initialisation.
    static CFactoryModuleSource s_Source;
    return s_Source;
}

PFN_CREATE_ACTOR_MODULE& ActorModuleCreator()
{
    return FactorySource().m_pfnCreateActor;
}

PFN_CREATE_SHADOW_MAP& ShadowMapModuleCreator()
{
    return FactorySource().m_pfnCreateShadowMap;
}

PFN_CREATE_MARKER_MODULE& MarkerModuleCreator()
{
    return FactorySource().m_pfnCreateMarker;
}

PFN_CREATE_EFFECT_MODULE& EffectModuleCreator()
{
    return FactorySource().m_pfnCreateEffect;
}

} // namespace

IRenderModuleSource& GetFactoryModuleSource()
{
    // The caller gets the shared static object and must not delete it.
    return FactorySource();
}

void SetActorModuleCreator(CRenderModule* (*create)(EActorModuleVariant variant))
{
    // Assigns through the returned reference, so it replaces the earlier creator, and null
    // uninstalls it. Modules already made are not touched.
    ActorModuleCreator() = create;
}

void SetMarkerModuleCreator(CRenderModule* (*create)(bool fixedFunction))
{
    MarkerModuleCreator() = create;
}

void SetShadowModuleCreators(CRenderModule* (*createMap)(), CShadowModule* (*createBlob)())
{
    // Both creators are replaced together, so passing null for one removes it even if only the
    // other was meant to change.
    FactorySource().m_pfnCreateShadowMap = createMap;
    FactorySource().m_pfnCreateBlob = createBlob;
}

void SetWorldOverlayCreator(CWorldOverlay* (*create)())
{
    FactorySource().m_pfnCreateOverlay = create;
}

void SetEffectModuleCreator(CRenderModule* (*create)(bool shaders))
{
    EffectModuleCreator() = create;
}
