#pragma once
// What a destination point control carries for the destination controller and its popup: the
// destination id of its point (0 = none). The window that lays out the points gives its radio
// members this interface.
#include <cstdint>

class IDestinationPoint {
public:
    virtual ~IDestinationPoint() = default;
    virtual int32_t GetDestinationId() const = 0;
};
