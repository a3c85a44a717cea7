#pragma once
// An actor's visual holder that hands out a model the test owns: the actor draws and turns that
// model, and every other visual operation succeeds without effect.
#include "Client/Actor/ActorVisual.h"

#include <cstdint>

class CActorModel;

class CModelVisual : public IActorVisual {
public:
    explicit CModelVisual(CActorModel* model) : m_pModel(model) {}
    int32_t Create(CActor&) override { return 1; }
    int32_t Release(CActor&, int32_t) override { return 1; }
    int32_t StartStateEffect(CActor&, uint16_t, uint16_t) override { return 0; }
    int32_t StopStateEffect(CActor&) override { return 0; }
    int32_t SetOpacity(CActor&, int32_t) override { return 1; }
    bool HasModel() const override { return m_pModel != nullptr; }
    void ClearModel() override { m_pModel = nullptr; }
    CActorModel* GetModel() const override { return m_pModel; }

private:
    CActorModel* m_pModel;
};
