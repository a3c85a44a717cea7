#pragma once
// The records a load check reaches through links, each as [start, end) with its kind. A record
// may be reached more than once, always as the same kind of record of the same size, but two
// records may not share a byte: the run writes words of many records (an animator's or a field's
// state, a volume's derived values, a group's run-time words) that a record laid over them would
// then read as its own links, counts or expressions.
#include <cstdint>
#include <vector>

namespace qel2 {

enum ERecordKind : uint8_t {
    RK_SYSTEM_HEADER,
    RK_GROUP,
    RK_TEMPLATE,
    RK_PROGRAM,
    RK_SEQUENCER,
    RK_INTEGRATOR,
    RK_FORCE,
    RK_PROVIDER,
    RK_ROTATOR,
    RK_TORQUE,
    RK_FIELD,
    RK_WEIGHT,
    RK_ANIMATOR,
    RK_EVENT,
    RK_SPAWNER,
    RK_EMITTER,
    RK_VALUE,
    RK_VOLUME,
    RK_FRAME,
    RK_GENERATOR,
    RK_TABLE,
};

class CRecordSpans {
public:
    // Adds the record of `bytes` at `at`; returns bytes, so that a check's result can be added as
    // it is passed on (0, a refusal, adds nothing).
    uint32_t Add(uint64_t at, uint64_t bytes, ERecordKind kind);
    // True when no two records share a byte (a record reached twice is one record).
    bool Apart();

private:
    struct SSpan {
        uint64_t nStart;
        uint64_t nEnd;
        ERecordKind eKind;
    };
    std::vector<SSpan> m_Spans;
};

} // namespace qel2
