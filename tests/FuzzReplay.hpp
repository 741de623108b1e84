#pragma once
// Replay mode of a fuzz target built without libFuzzer: every argument is a
// saved input file, handed to the target as libFuzzer would hand it over.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline int replayFuzzInputs(int argc, char** argv, int (*target)(const uint8_t* data, size_t size)) {
    for (int i = 1; i < argc; ++i) {
        FILE* in = std::fopen(argv[i], "rb");
        if (in == nullptr) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            return 2;
        }
        std::string bytes;
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
        std::fclose(in);
        target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::printf("replayed %s\n", argv[i]);
    }
    return 0;
}
