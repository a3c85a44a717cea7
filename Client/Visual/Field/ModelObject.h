#pragma once
// The base of the objects the world draws from model parts: its kind (2 for placed map objects)
// and the submission step that runs after an object has handed over its parts. The base step
// hands over nothing of its own.
#include <cstdint>

constexpr std::int32_t kModelObjectPlaced = 2;

class CModelObject {
public:
    explicit CModelObject(std::int32_t kind) : m_nKind(kind) {}
    virtual ~CModelObject() = default;
    CModelObject(const CModelObject&) = delete;
    CModelObject& operator=(const CModelObject&) = delete;

    std::int32_t GetKind() const { return m_nKind; }
    // The step after the parts; true when the object took its turn.
    virtual bool SubmitBase(float time)
    {
        (void)time;
        return true;
    }

private:
    std::int32_t m_nKind;
};
