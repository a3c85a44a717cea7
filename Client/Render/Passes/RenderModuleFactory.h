#pragma once
// The table of render-module creators: several module kinds come in variants for different
// hardware, and the first row of a kind whose needs the device meets is used.
#include <cstdint>

#include "Client/Render/GraphicsTask.h"

// What every render module is: the scene render task owns and deletes them.
class CRenderModule {
public:
    virtual ~CRenderModule() = default;
};

enum ERenderModuleType : int32_t {
    RENDER_MODULE_SKY = 0,
    RENDER_MODULE_FIELD = 1,
    RENDER_MODULE_ACTOR = 2,
    RENDER_MODULE_EFFECT = 3,
    RENDER_MODULE_SHADOW_MAP = 4,
    RENDER_MODULE_MARKER = 5,
    RENDER_MODULE_WATER = 6,
    RENDER_MODULE_WATER_STEP = 7,
};

struct S_RENDER_MODULE_FACTORY {
    int32_t nType;
    CRenderModule* (*pfnCreate)();
    int32_t nPath;        // 0 shader path, 1 fixed-function path, 2 neither (descriptive only)
    int32_t nMinVsLevel;
    int32_t nMinPsLevel;
    int32_t nNeedsHighQuality;
};

constexpr int kRenderModuleFactoryCount = 15;
extern const S_RENDER_MODULE_FACTORY kRenderModuleFactories[kRenderModuleFactoryCount];

// The first row of the type the caps accept; null when none is.
const S_RENDER_MODULE_FACTORY* FindModuleFactory(int32_t type, const S_GRAPHICS_CAPS& caps);
// The same with the graphics task's caps; null when they cannot be read.
const S_RENDER_MODULE_FACTORY* FindModuleFactory(int32_t type);
