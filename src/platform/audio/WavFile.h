// Reading of PCM WAV files: the format description, the optional loop
// marker of a sampler ("smpl") chunk and, on request, the samples. Used to
// check a clip before the mixer decodes it and by the silent backend, which
// needs a clip's length without decoding it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tb {

struct WavInfo {
    int format = 0;  // 1 = integer PCM, 3 = IEEE float
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint32_t frames = 0;     // samples per channel
    bool hasLoop = false;    // a sampler chunk marks a loop
    uint32_t loopStart = 0;  // first frame of the loop
    uint32_t loopEnd = 0;    // last frame of the loop (inclusive)
    size_t dataOffset = 0;   // byte offset of the first sample in the file

    double Duration() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

// Parses a WAV file held in memory. Accepts 8-, 16-, 24- and 32-bit integer
// PCM and 32-bit float, any channel count. When `samples` is given it
// receives the interleaved samples scaled to [-1, 1]. Returns false and
// sets `error` (if given) to the reason when the data is not a usable WAV.
bool ParseWav(const uint8_t* data, size_t size, WavInfo& info, std::vector<float>* samples = nullptr,
              std::string* error = nullptr);

// Reads a whole file into memory; false when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes);

// Reads and parses a file; a missing or unreadable file is an error too.
bool ReadWavFile(const std::filesystem::path& file, WavInfo& info, std::vector<float>* samples = nullptr,
                 std::string* error = nullptr);

}  // namespace tb
