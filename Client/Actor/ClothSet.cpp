/*
 * Holds the one cloth factory in use; a null pointer stands for the built-in default, so callers
 * get a valid reference without installing anything.
 */
#include "Client/Actor/ClothSet.h"

#include "Shared/StandIn.h"

namespace {
IClothSetFactory s_DefaultFactory;
IClothSetFactory* s_pFactory = nullptr;
} // namespace

IClothSet* IClothSetFactory::CreateClothSet(qel2::CModelData*, qel2::CSceneContext*)
{
    CALYXO_STAND_IN("cloth sets: no set is made of a model's cloth sheets, so no cloth moves");
    return nullptr;
}

IClothSetFactory& GetClothSetFactory()
{
    return s_pFactory ? *s_pFactory : s_DefaultFactory;
}

IClothSetFactory* SetClothSetFactory(IClothSetFactory* factory)
{
    IClothSetFactory* previous = s_pFactory;
    // Stored without ownership: the factory must outlive its installation.
    s_pFactory = factory;
    return previous;
}
