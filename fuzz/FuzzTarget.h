// The entry point every harness of this folder defines: libFuzzer calls it
// with generated inputs, and the replay driver (ReplayMain.cpp) with each
// file of a kept corpus. A harness aborts when a property fails, so a crash
// and a wrong answer are both findings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Stops the run with a reason: the fuzzer keeps the input that did it.
#define FUZZ_CHECK(condition, what)                                                 \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)
