// 16-bit mono WAV writer (see Wav.h).
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

namespace synth {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const Buffer& samples, bool loop) {
    const uint32_t frames = static_cast<uint32_t>(samples.size());
    const uint32_t dataBytes = frames * 2;
    const uint32_t smplBytes = loop ? 60 : 0;

    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes + (loop ? 68 : 0));
    PutTag(out, "RIFF");
    Put32(out, 4 + (8 + 16) + (8 + dataBytes) + (loop ? 8 + smplBytes : 0));
    PutTag(out, "WAVE");

    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);  // bytes per second
    Put16(out, 2);          // bytes per frame
    Put16(out, 16);         // bits per sample

    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : samples) {
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }

    if (loop) {
        PutTag(out, "smpl");
        Put32(out, smplBytes);
        Put32(out, 0);                                           // manufacturer
        Put32(out, 0);                                           // product
        Put32(out, static_cast<uint32_t>(1000000000u / kRate));  // sample period, ns
        Put32(out, 60);                                          // unity note
        Put32(out, 0);                                           // pitch fraction
        Put32(out, 0);                                           // SMPTE format
        Put32(out, 0);                                           // SMPTE offset
        Put32(out, 1);                                           // loop count
        Put32(out, 0);                                           // sampler data bytes
        Put32(out, 0);                                           // cue point id
        Put32(out, 0);                                           // forward loop
        Put32(out, 0);                                           // first frame
        Put32(out, frames ? frames - 1 : 0);                     // last frame (inclusive)
        Put32(out, 0);                                           // fraction
        Put32(out, 0);                                           // play forever
    }

    // Write to a temporary name and rename, so an interrupted build never
    // leaves a truncated clip that looks up to date.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

}  // namespace synth
