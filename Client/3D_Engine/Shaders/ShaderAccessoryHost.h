/*
 * Wraps a shader class so that its accessory chain takes part in each stage of its life. The base
 * goes first when something is set up or updated, while End and Commit run the accessories before
 * the base. A shader without a chain behaves like its base, apart from the pass-list refresh in
 * Commit.
 */
#pragma once
// A shader class with accessories: the accessory chain built behind the object joins the
// class's creation, Begin, End, Commit, sampler binding and update.
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderAccessory.h"

namespace qel2 {

template <class Base> class CShaderAccessoryHost : public Base {
public:
    CShaderAccessoryHost() = default;

    bool Begin() override
    {
        // When the base refuses, no accessory sees the Begin.
        if (!Base::Begin())
            return false;
        return !this->m_pAccessories || this->m_pAccessories->OnBeginChain(this);
    }
    void End() override
    {
        if (this->m_pAccessories)
            this->m_pAccessories->OnEndChain(this);
        Base::End();
    }
    void Commit() override
    {
        if (this->m_nFlags & kShaderPassList)
            this->UpdatePassList();
        // Accessories write their rows here, ahead of the base's commit.
        if (this->m_pAccessories)
            this->m_pAccessories->OnCommitChain(this);
        Base::Commit();
    }
    CShaderAccessory* FindAccessory(const char* name) override
    {
        return this->m_pAccessories ? this->m_pAccessories->FindInChain(name) : nullptr;
    }
    void Update(uint32_t a, uint32_t b, uint32_t c) override
    {
        Base::Update(a, b, c);
        if (this->m_pAccessories)
            this->m_pAccessories->UpdateChain(a, b, c, this);
    }
    bool OnCreate() override
    {
        return Base::OnCreate() && (!this->m_pAccessories || this->m_pAccessories->OnCreateChain(this));
    }
    void BindSamplers(S_SHADER_BINDING_TABLE* table) override
    {
        Base::BindSamplers(table);
        if (this->m_pAccessories)
            this->m_pAccessories->OnBindSamplersChain(this);
    }

protected:
    ~CShaderAccessoryHost() override
    {
        if (this->m_pAccessories) {
            CShaderAccessory* chain = this->m_pAccessories;
            // Cleared before the chain is destroyed, so the base destructor, which runs
            // afterwards, finds no accessories.
            this->m_pAccessories = nullptr;
            chain->DeleteChain();
        }
    }
};

} // namespace qel2
