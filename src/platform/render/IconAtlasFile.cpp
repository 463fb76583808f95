// The icon atlas file. Layout (host byte order: it never leaves the machine
// it was built on): magic, fingerprint, width, height, cell size, cell
// count, each cell as name length, name and uv rectangle, then the pixels.
#include <cstring>
#include <fstream>

#include "platform/render/IconAtlas.h"

namespace tb {
namespace {

// Eight raw bytes with no terminating zero. Writer and reader both take the length from sizeof, so
// it stays the same on both sides.
constexpr char kMagic[8] = {'T', 'B', 'I', 'C', 'O', 'N', 'S', '1'};

template <typename T>
bool Read(std::istream& in, T& v) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

// Puts out the object's raw bytes, so T must be trivially copyable and Read must use the same type
// at the same place.
template <typename T>
void Write(std::ostream& out, const T& v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

bool WriteIconAtlasFile(const std::filesystem::path& file, const IconAtlas& atlas, uint64_t fingerprint,
                        std::string& error) {
    // A 64 by 32 atlas needs 64 * 32 * 4 = 8192 bytes. The separate empty test catches a 0 by 0
    // atlas, which would pass the size comparison.
    if (atlas.pixels.size() != static_cast<size_t>(atlas.width) * atlas.height * 4 || atlas.pixels.empty()) {
        error = "the icon atlas has no pixels to write";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the target, so the rename below stays within one directory.
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(kMagic, sizeof kMagic);
        Write(out, fingerprint);
        // The casts pin the width of each field on disk; ReadIconAtlasFile reads the same types in
        // the same order.
        Write(out, static_cast<int32_t>(atlas.width));
        Write(out, static_cast<int32_t>(atlas.height));
        Write(out, static_cast<int32_t>(atlas.cellSize));
        Write(out, static_cast<uint32_t>(atlas.cells.size()));
        for (const auto& [name, uv] : atlas.cells) {
            Write(out, static_cast<uint16_t>(name.size()));
            out.write(name.data(), static_cast<std::streamsize>(name.size()));
            Write(out, uv.min);
            Write(out, uv.max);
        }
        out.write(reinterpret_cast<const char*>(atlas.pixels.data()), static_cast<std::streamsize>(atlas.pixels.size()));
        // A failed open or write leaves the stream in a failed state, so one test covers
        // everything above. The block then ends to close the file before it is renamed.
        if (!out) {
            error = "cannot write " + part.string();
            return false;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool ReadIconAtlasFile(const std::filesystem::path& file, uint64_t fingerprint, IconAtlas& atlas, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    char magic[8] = {};
    uint64_t stored = 0;
    int32_t width = 0, height = 0, cellSize = 0;
    uint32_t cells = 0;
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
        why = "is not an icon atlas";
        return false;
    }
    if (!Read(in, stored) || stored != fingerprint) {
        why = "was made from other models";
        return false;
    }
    // The limits are checked before any of these numbers sizes a buffer: at most 16384 * 16384 * 4
    // bytes, which is 1 GiB of pixels.
    if (!Read(in, width) || !Read(in, height) || !Read(in, cellSize) || !Read(in, cells) || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384 || cellSize <= 0 || cells > 100000) {
        why = "has a damaged header";
        return false;
    }
    IconAtlas read;
    read.width = width;
    read.height = height;
    read.cellSize = cellSize;
    for (uint32_t i = 0; i < cells; ++i) {
        uint16_t length = 0;
        std::string name;
        UvRect uv;
        // A short read only leaves the loop; the cell count comparison below then reports it.
        if (!Read(in, length)) break;
        name.resize(length);
        if (!in.read(name.data(), length) || !Read(in, uv.min) || !Read(in, uv.max)) break;
        read.cells[name] = uv;
    }
    read.pixels.resize(static_cast<size_t>(width) * height * 4);
    // A repeated name also fails here, since three stored cells with two distinct names give a map
    // of 2. The peek refuses bytes left over after the pixels.
    if (read.cells.size() != cells ||
        !in.read(reinterpret_cast<char*>(read.pixels.data()), static_cast<std::streamsize>(read.pixels.size())) ||
        in.peek() != std::ifstream::traits_type::eof()) {
        why = "is damaged or cut short";
        return false;
    }
    // The atlas is replaced only now, so a failed read leaves the caller's one as it was. Its
    // texture becomes 0.
    atlas = std::move(read);
    return true;
}

}  // namespace tb
