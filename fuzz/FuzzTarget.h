#pragma once
// Every target here is a libFuzzer entry point. Built with clang (-DHANGETS_FUZZ=ON) each
// becomes a fuzzer; in every build replay_main.cpp feeds it the stored corpus as a test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A broken promise is a finding: say which and stop, so the fuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)
