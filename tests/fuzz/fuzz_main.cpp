// One libFuzzer program: ARROWDASH_FUZZ_HARNESS names the harness it runs (see harnesses.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/harnesses.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const engine::fuzz::Harness run = engine::fuzz::harness(ARROWDASH_FUZZ_HARNESS);
    run(data, size);
    return 0;
}
