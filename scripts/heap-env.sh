# Sourced by the scripts that run a program with both heaps checking themselves (docs/wine.md,
# "Heap checks"): the settings that turn the checks on and the lines they print.

# What either check prints: the C library's allocator messages and Wine's heap warnings and errors.
CALYXO_HEAP_LINES='free(): \|malloc(): \|malloc_consolidate\|double free\|corrupted \|realloc(): \|:heap:'

# Sets CALYXO_HEAP_ENV, the environment (for env) a Wine program checks both heaps in, with
# WINEDEBUG set to $1 plus Wine's heap channel: the C library reads MALLOC_CHECK_ only in its debug
# library, which has to be preloaded, and Wine's heaps check with warn+heap (what they find is
# printed as errors: err+heap). False, with a message, when that library cannot be preloaded (the
# loader says so on stderr, and the C library's check would be off). With $2 = wine only Wine's
# heaps check themselves: a program that starts another process can hang under the C library's
# check (docs/wine.md, "Every test program under the heap checks").
calyxo_heap_env() {
  if [ "${2:-}" = wine ]; then
    CALYXO_HEAP_ENV=("WINEDEBUG=$1,warn+heap,err+heap")
    return 0
  fi
  if [ -n "$(LD_PRELOAD=libc_malloc_debug.so.0 env true 2>&1)" ]; then
    echo "heap checks: the C library's libc_malloc_debug.so.0 cannot be preloaded" >&2
    return 1
  fi
  CALYXO_HEAP_ENV=("WINEDEBUG=$1,warn+heap,err+heap" MALLOC_CHECK_=3
    "LD_PRELOAD=libc_malloc_debug.so.0${LD_PRELOAD:+:$LD_PRELOAD}")
}
