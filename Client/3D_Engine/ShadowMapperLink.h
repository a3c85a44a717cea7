#pragma once
// What a shadow-map shader needs of a shadow mapper: the engine-wide current mapper (read
// through any mapper), the format kind of its map and its parameter block.
#include <cstdint>

class CParamBlock;

namespace qel2 {

class IShadowMapperLink {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The mapper the engine draws shadows with now, or null.
    virtual IShadowMapperLink* GetCurrentMapper() const = 0;
    // Format kind of the shadow map; 5 leaves a shader's constant set as it is.
    virtual int32_t GetFormatKind() const = 0;
    virtual CParamBlock* GetParamBlock() const = 0;

protected:
    ~IShadowMapperLink() = default;
};

} // namespace qel2
