#pragma once
// A control of type code 59 holds the one-byte choice that request 0x8803 carries.
#include <cstdint>

class IMissionChoiceHolder {
public:
    static constexpr int32_t kTypeCode = 59;

    virtual uint8_t GetMissionChoice() const = 0;

protected:
    ~IMissionChoiceHolder() = default;
};
