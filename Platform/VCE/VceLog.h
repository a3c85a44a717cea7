#pragma once
// The kit's own log lines. The switch and the sink are set through Vce.h (vce_set_logging,
// vce_set_log_sink); the kit's sources write their lines through vce_log.

// Formats one line printf-style and hands it to the sink, only while the kit's logging is on.
// The formats are the kit's own literals.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void vce_log(const char* format, ...);
