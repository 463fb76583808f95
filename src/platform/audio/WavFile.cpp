// WAV parsing (see WavFile.h). Chunks are walked in order; unknown chunks
// are skipped; every length is checked against the bytes actually present.
#include "platform/audio/WavFile.h"

#include <cstring>
#include <fstream>

namespace tb {
namespace {

// Turns the bytes of a WAV file into a WavInfo and, on request, float samples. ReadWavFile loads
// the file through ReadFileBytes and hands the buffer to ParseWav, which walks the chunks to
// gather format, data position and loop marker. Only after the walk are these checked against each
// other, because the frame count needs both the format and the data chunk. On failure the info may
// be partly filled.
uint32_t Le32(const uint8_t* p) {
    // The top byte is made unsigned first, since a value of 128 or more shifted by 24 would not
    // fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Returns false in every case, so a caller can report and leave in one statement; a null `error`
// drops the reason.
bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

float Decode(const uint8_t* p, int format, int bits) {
    if (format == 3) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(Le16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that shifting back by 8 carries the
            // sign down: FF FF FF becomes 0xFFFFFF00, then -1.
            int32_t v =
                static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            return v / 8388608.0f;
        }
        default:
            return static_cast<int32_t>(Le32(p)) / 2147483648.0f;
    }
}

}  // namespace

bool ParseWav(const uint8_t* data, size_t size, WavInfo& info, std::vector<float>* samples,
              std::string* error) {
    info = WavInfo{};
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");
    // The RIFF size leaves out its own 8-byte header. Bytes beyond this end are ignored.
    const size_t riffEnd = 8 + static_cast<size_t>(Le32(data + 4));
    if (riffEnd > size) return Fail(error, "file is truncated (RIFF size larger than the file)");

    bool haveFormat = false;
    const uint8_t* pcm = nullptr;
    uint32_t pcmBytes = 0;
    size_t at = 12;
    while (at + 8 <= riffEnd) {
        const uint8_t* chunk = data + at;
        const uint32_t length = Le32(chunk + 4);
        if (at + 8 + static_cast<size_t>(length) > riffEnd)
            return Fail(error, std::string("chunk '") + std::string(reinterpret_cast<const char*>(chunk), 4) +
                                   "' runs past the end of the file");
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return Fail(error, "format chunk is too short");
            info.format = Le16(body);
            info.channels = Le16(body + 2);
            info.sampleRate = static_cast<int>(Le32(body + 4));
            info.bitsPerSample = Le16(body + 14);
            if (info.format == 0xFFFE && length >= 26)
                info.format = Le16(body + 24);  // extensible: sub-format
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !pcm) {
            // The first data chunk wins; later ones are skipped.
            pcm = body;
            pcmBytes = length;
            info.dataOffset = static_cast<size_t>(body - data);
        } else if (std::memcmp(chunk, "smpl", 4) == 0 && length >= 60 && Le32(body + 28) > 0) {
            info.hasLoop = true;
            // The first loop record follows 36 bytes of sampler fields and takes 24 more, hence
            // the minimum length of 60. Further loops are not read.
            info.loopStart = Le32(body + 36 + 8);
            info.loopEnd = Le32(body + 36 + 12);
        }
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }

    if (!haveFormat) return Fail(error, "no format chunk");
    if (!pcm) return Fail(error, "no data chunk");
    const bool intPcm = info.format == 1 && (info.bitsPerSample == 8 || info.bitsPerSample == 16 ||
                                             info.bitsPerSample == 24 || info.bitsPerSample == 32);
    const bool floatPcm = info.format == 3 && info.bitsPerSample == 32;
    if (!intPcm && !floatPcm)
        return Fail(error, "unsupported sample format " + std::to_string(info.format) + " with " +
                               std::to_string(info.bitsPerSample) + " bits");
    if (info.channels < 1 || info.sampleRate < 1)
        return Fail(error, "format chunk has no channels or no rate");

    const size_t frameBytes = static_cast<size_t>(info.channels) * (info.bitsPerSample / 8);
    // The checks above keep the divisor from being zero. A partial last frame is dropped: 10 bytes
    // of 16-bit stereo, at 4 per frame, give 2 frames.
    info.frames = static_cast<uint32_t>(pcmBytes / frameBytes);
    // The loop end is inclusive, so it must be below the frame count; a loop over empty data
    // fails.
    if (info.hasLoop && (info.loopStart > info.loopEnd || info.loopEnd >= info.frames))
        return Fail(error, "loop marker lies outside the audio data");

    if (samples) {
        const size_t count = static_cast<size_t>(info.frames) * info.channels;
        const size_t step = info.bitsPerSample / 8;
        samples->resize(count);
        for (size_t i = 0; i < count; ++i)
            (*samples)[i] = Decode(pcm + i * step, info.format, info.bitsPerSample);
    }
    return true;
}

bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
    // A folder opens as a stream on Linux and "ends" past any real size.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return false;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The stream was opened at its end, so the position is the file's size.
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

bool ReadWavFile(const std::filesystem::path& file, WavInfo& info, std::vector<float>* samples,
                 std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(file, bytes)) return Fail(error, "cannot open the file");
    return ParseWav(bytes.data(), bytes.size(), info, samples, error);
}

}  // namespace tb
