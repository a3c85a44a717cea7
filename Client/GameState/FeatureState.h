#pragma once
// The base of the game state's feature states: the small state one game feature keeps and the
// server's messages fill. A feature state registers itself with its owner when it is constructed,
// so that the owner clears every state without naming them.
class CFeatureStates;

class CFeatureState {
public:
    CFeatureState(const CFeatureState&) = delete;
    CFeatureState& operator=(const CFeatureState&) = delete;

    // Back to the state of a client outside any world.
    virtual void Clear() = 0;

protected:
    explicit CFeatureState(CFeatureStates& owner);
    ~CFeatureState() = default;
};
