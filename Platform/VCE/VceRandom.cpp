/*
 * Fills a caller's buffer from the Windows system-preferred cryptographic generator and turns its
 * status into 1 or 0.
 */
#include "Platform/VCE/VceRandom.h"

#include <windows.h>
#include <bcrypt.h>

int vce_random_bytes(uint8_t* out, int count)
{
    if (!out || count < 0)
        return 0;
    const NTSTATUS status =
        BCryptGenRandom(nullptr, out, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return status == 0 ? 1 : 0;
}
