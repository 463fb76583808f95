// SDL2 window with an OpenGL 3.3 core context through libepoxy.
#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"

#include <zlib.h>

#include <vector>

namespace tb {

// Holds the SDL objects and the window's flags. The sink is not touched by Shutdown, so it carries
// over when the window is closed and opened again.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    bool offscreen = false;
    bool fullscreen = false;
    bool paused = false;
    std::function<void(const void*)> sink;

    // Releases in reverse order of creation: the context, its window, then SDL's subsystems. Each
    // handle is cleared, so a second call does nothing; both Close and a failed Open rely on that.
    void Shutdown() {
        if (context) SDL_GL_DeleteContext(context);
        context = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        sdlStarted = false;
    }

    // Must run before SDL_CreateWindow, because SDL picks the window's pixel format from these
    // attributes. The reset drops what an earlier attempt asked for.
    static void RequestContext(int samples) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { Close(); }

const char* Window::NoDisplayMessage() {
    return "No display found: set DISPLAY, or run with --offscreen or --headless";
}

bool Window::Open(const WindowConfig& config, std::string& error) {
    // Opening again replaces the old window. It also ends the old video start, since the driver
    // hint below is read when video starts.
    Close();
    Impl& d = *impl_;
    d.offscreen = config.mode == WindowMode::Offscreen;
    // An offscreen request overrides SDL_VIDEODRIVER; a windowed one lets the
    // environment choose, and only an explicit SDL_VIDEODRIVER=offscreen may
    // turn it into an invisible window.
    if (d.offscreen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // The hint's name says disabled, so the value is the reverse of highDpi.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, config.highDpi ? "0" : "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Debug("SDL video start failed: {}", SDL_GetError());
        error = d.offscreen ? std::string("Offscreen rendering is not available: ") + SDL_GetError()
                            : NoDisplayMessage();
        return false;
    }
    d.sdlStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!d.offscreen && invisible) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        // With SDL_VIDEODRIVER=dummy and the dummy driver running, the names match and Open goes
        // on as offscreen. With the variable unset, the same driver counts as a missing display.
        if (asked && std::strcmp(asked, driver) == 0) {
            d.offscreen = true;
        } else {
            // SDL falls back to an invisible driver when no display answers;
            // a player asking for a window must be told instead.
            d.Shutdown();
            error = NoDisplayMessage();
            return false;
        }
    }
    // Started apart from video so that a failure here costs only the controllers, not the window.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warn("Game controllers are not available: {}", SDL_GetError());

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (d.offscreen) flags |= SDL_WINDOW_HIDDEN;

    // Tries the wanted sample count, then none: 4 gives attempts with 4 and 0. The window is made
    // anew for each attempt, as its pixel format is fixed at creation. When the first count is
    // already 0, the break at the end avoids repeating the same attempt.
    for (int samples : {config.msaaSamples, 0}) {
        Impl::RequestContext(samples);
        d.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    config.width, config.height, flags);
        if (d.window) d.context = SDL_GL_CreateContext(d.window);
        if (d.context) break;
        Log::Debug("GL context with {} samples refused: {}", samples, SDL_GetError());
        if (d.window) SDL_DestroyWindow(d.window);
        d.window = nullptr;
        if (samples == 0) break;
    }
    if (!d.context) {
        // The SDL error is read before Shutdown, whose own SDL calls could replace it.
        error = std::string("Could not create an OpenGL 3.3 window: ") + SDL_GetError();
        d.Shutdown();
        return false;
    }
    SDL_GL_MakeCurrent(d.window, d.context);
    // The version comes as major times ten plus minor, so 3.3 is 33. It is asked of the current
    // context, hence after MakeCurrent.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not supported by this graphics driver";
        d.Shutdown();
        return false;
    }
    SetVsync(config.vsync);
    d.fullscreen = config.fullscreen;
    d.paused = false;
    Log::Info("Window {}x{} (drawable {}x{}) on {}: {}", Width(), Height(), DrawableWidth(), DrawableHeight(),
              driver ? driver : "?", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Window::Close() { impl_->Shutdown(); }

bool Window::IsOpen() const { return impl_->window != nullptr; }
bool Window::IsOffscreen() const { return impl_->offscreen; }

void Window::SetEventSink(std::function<void(const void*)> sink) { impl_->sink = std::move(sink); }

// Drains the queue without waiting. One SDL event may add nothing to the result, and before SDL
// has started the list is empty.
std::vector<WindowEvent> Window::PollEvents() {
    std::vector<WindowEvent> out;
    Impl& d = *impl_;
    if (!d.sdlStarted) return out;
    // Keeps one pause state for several causes: minimising may send both MINIMIZED and FOCUS_LOST,
    // and only the first adds a Paused event.
    auto setPaused = [&](bool paused) {
        if (paused == d.paused) return;
        d.paused = paused;
        out.push_back({paused ? WindowEventType::Paused : WindowEventType::Resumed});
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The pointer is good only during this call, as the next poll overwrites the event.
        if (d.sink) d.sink(&e);
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                out.push_back({WindowEventType::Quit});
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                setPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                setPaused(false);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        setPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        setPaused(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out.push_back({WindowEventType::Resized, e.window.data1, e.window.data2});
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        out.push_back({WindowEventType::Quit});
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return out;
}

void Window::SwapBuffers() {
    if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

// With no window the size stays 0, which PixelScale depends on to avoid dividing by zero; the
// other size getters behave alike.
int Window::Width() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
    return w;
}
int Window::Height() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
    return h;
}
int Window::DrawableWidth() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}
int Window::DrawableHeight() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}
float Window::PixelScale() const {
    int w = Width();
    // A window 540 units wide with 1080 drawable pixels gives 2; with no window the scale is 1.
    return w > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(w) : 1.0f;
}

void Window::SetFullscreen(bool fullscreen) {
    Impl& d = *impl_;
    if (!d.window || d.offscreen || fullscreen == d.fullscreen) return;
    // The desktop variant covers the screen without changing the display mode. The flag below
    // changes only on success, so a failed switch can be asked for again.
    if (SDL_SetWindowFullscreen(d.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warn("Fullscreen switch failed: {}", SDL_GetError());
        return;
    }
    d.fullscreen = fullscreen;
    Log::Info("full screen {}", fullscreen ? "on" : "off");
}

bool Window::IsFullscreen() const { return impl_->fullscreen; }

void Window::SetTitle(const std::string& title) {
    if (impl_->window) SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::SetVsync(bool on) {
    if (!impl_->context) return;
    // Adaptive vsync first (late frames tear instead of halving the rate).
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) Log::Debug("Swap interval not set: {}", SDL_GetError());
}

bool Window::IsPaused() const { return impl_->paused; }

// Without a context the result is 0 by 0 with no pixels. Alpha is kept as read, unlike in
// SaveScreenshot.
FrameCapture Window::CaptureFrame() const {
    FrameCapture cap;
    if (!impl_->context) return cap;
    cap.width = DrawableWidth();
    cap.height = DrawableHeight();
    cap.rgba.resize(static_cast<size_t>(cap.width) * cap.height * 4);
    // Drawing may have left another framebuffer bound, so the window's own is chosen explicitly.
    // It stays bound for reading afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be packed without gaps: under an alignment of 8, a row 3 pixels wide would take 16
    // bytes instead of 12 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, cap.width, cap.height, GL_RGBA, GL_UNSIGNED_BYTE, cap.rgba.data());
    // GL rows start at the bottom; images start at the top. Flipped in place,
    // so a capture holds one copy of the frame, not two.
    const size_t row = static_cast<size_t>(cap.width) * 4;
    std::vector<uint8_t> spare(row);
    // Swaps rows from both ends inwards. With 5 rows, 0 and 4 swap, then 1 and 3, and row 2 stays.
    for (int top = 0, bottom = cap.height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = cap.rgba.data() + row * top;
        uint8_t* b = cap.rgba.data() + row * bottom;
        std::memcpy(spare.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, spare.data(), row);
    }
    return cap;
}

bool Window::SaveScreenshot(const std::filesystem::path& file, std::string& error) const {
    if (!impl_->context) {
        error = "No window is open";
        return false;
    }
    // Read back in bands of rows and written as they come, so a screenshot
    // never holds the whole frame in memory.
    const int width = DrawableWidth(), height = DrawableHeight();
    // A negative width must not wrap to a huge size; WritePng turns down sizes below 1 before it
    // asks for a row.
    const size_t rowBytes = static_cast<size_t>(std::max(width, 0)) * 4;
    constexpr int kBand = 32;
    std::vector<uint8_t> band(rowBytes * kBand);
    int bandTop = 0, bandRows = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Depends on rows being asked for in rising order, since a band is replaced once y passes its
    // end. With height 100, y = 0 reads GL rows 68 to 99, and y = 96 reads the last four, from GL
    // row 0.
    auto row = [&](int y) -> const uint8_t* {
        if (y >= bandTop + bandRows) {
            bandTop = y;
            bandRows = std::min(kBand, height - y);
            // GL rows start at the bottom: the band's top image row is its last GL row.
            glReadPixels(0, height - bandTop - bandRows, width, bandRows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
            // The back buffer's alpha is whatever blending left there; a screenshot is opaque.
            for (size_t i = 3; i < rowBytes * bandRows; i += 4) band[i] = 255;
        }
        // Counts back from the band's end, because it is stored bottom row first. In that last
        // band of four, y = 97 is band row 2.
        return band.data() + rowBytes * static_cast<size_t>(bandRows - 1 - (y - bandTop));
    };
    return WritePng(file, width, height, row, error);
}

namespace {

// Appends one PNG chunk (length, type, data, CRC of type and data).
bool WriteChunk(std::FILE* out, const char type[4], const uint8_t* data, size_t size) {
    // PNG numbers are big-endian: a chunk of 65536 bytes has the length bytes 0, 1, 0, 0.
    const uint8_t length[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    // Skipped for an empty chunk: given a null pointer, crc32 returns its starting value and the
    // type's sum would be lost. IEND takes this path.
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    return std::fwrite(length, 1, 4, out) == 4 && std::fwrite(type, 1, 4, out) == 4 &&
           (size == 0 || std::fwrite(data, 1, size, out) == size) && std::fwrite(tail, 1, 4, out) == 4;
}

// The PNG predictor of filter `kind` for byte `i` of a row (`prev` is the row above, zeros for the first).
inline int Predict(int kind, const uint8_t* row, const uint8_t* prev, size_t i) {
    // Four bytes make a pixel, so these are the same channel of the left, upper and upper-left
    // pixels. The first pixel has no left neighbour and uses 0.
    const int a = i >= 4 ? row[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
    switch (kind) {
        case 1: return a;
        case 2: return b;
        case 3: return (a + b) >> 1;
        case 4: {
            // Paeth: picks the neighbour closest to a + b - c. For a = 50, b = 60, c = 52, p is 58
            // and the distances are 8, 2 and 6, so b wins. Ties go to a, then b; a decoder applies
            // the same order, so it must not change.
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        default: return 0;
    }
}

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, const uint8_t* rgba,
              std::string& error) {
    // Checked here because the lambda passed on is never empty, so the other overload could not
    // notice a null image.
    if (!rgba) {
        error = "Empty image";
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    return WritePng(
        file, width, height, [&](int y) { return rgba + rowBytes * static_cast<size_t>(y); }, error);
}

// Writes the signature, IHDR, the compressed rows as IDAT chunks, then IEND. Once ok turns false
// no further chunk is written, but control still reaches the clean-up at the end. An empty size is
// refused before the disk is touched.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::function<const uint8_t*(int y)>& rowAt, std::string& error) {
    if (width <= 0 || height <= 0 || !rowAt) {
        error = "Empty image";
        return false;
    }
    std::error_code ec;
    // A failure here is not reported on its own; it shows when fopen cannot create the file.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) {
        error = "Could not write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;  // so a failure names its own cause, not an older one
    // Filtered and compressed one row at a time straight into the file, so a
    // screenshot costs a few rows and the compressor's window, not copies of
    // the whole picture. Every write is checked: a short one (a full disk) is
    // reported and the cut file removed.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Filtered rows have one extra leading byte for the filter's number. The packed buffer also
    // caps an IDAT chunk at 64 KiB.
    std::vector<uint8_t> prevRow(rowBytes, 0), filtered(rowBytes + 1), best(rowBytes + 1), packed(64 * 1024);
    z_stream z{};
    bool ok = deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK;
    // Kept apart from ok, which may turn false later while the compressor still has to be
    // released.
    const bool zOpen = ok;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const uint8_t header[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                                uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                                8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    ok = ok && std::fwrite(kSignature, 1, 8, out) == 8 && WriteChunk(out, "IHDR", header, sizeof header);
    // Runs one step past the last row: with height 2, steps 0 and 1 feed rows and step 2 only
    // finishes the stream.
    for (int y = 0; ok && y <= height; ++y) {
        const bool last = y == height;
        if (!last) {
            // Each row takes the filter whose output has the smallest sum of
            // magnitudes, the usual guess at what compresses best.
            const uint8_t* row = rowAt(y);
            const uint8_t* prev = prevRow.data();  // zeros above the first row
            long bestCost = -1;
            for (int kind = 0; kind < 5; ++kind) {
                filtered[0] = uint8_t(kind);
                long cost = 0;
                for (size_t i = 0; i < rowBytes; ++i) {
                    // The difference wraps at 256: 3 - 250 becomes 9, and a decoder gets 3 back
                    // from 250 + 9. The cost reads the byte as signed, so 255 counts as 1.
                    const uint8_t v = uint8_t(row[i] - Predict(kind, row, prev, i));
                    filtered[i + 1] = v;
                    cost += std::abs(int(int8_t(v)));
                }
                // On a tie the lower filter number stays. The swap saves a copy; the buffer it
                // hands back is overwritten in full by the next filter.
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    best.swap(filtered);
                }
            }
            // Copies the unfiltered row, as filters predict from original bytes and the caller's
            // pointer need not outlive the next rowAt call.
            std::memcpy(prevRow.data(), row, rowBytes);
            z.next_in = best.data();
            z.avail_in = static_cast<uInt>(best.size());
        }
        int status = Z_OK;
        // A full output buffer may mean more is waiting, so deflate is called again; the last step
        // goes on until the stream's end. Such an extra call may find nothing to do and return
        // Z_BUF_ERROR, which is harmless, so only Z_STREAM_ERROR counts as a failure.
        do {
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) ok = false;
            const size_t have = packed.size() - z.avail_out;
            if (ok && have) ok = WriteChunk(out, "IDAT", packed.data(), have);
        } while (ok && (z.avail_out == 0 || (last && status != Z_STREAM_END)));
    }
    if (zOpen) deflateEnd(&z);
    ok = ok && WriteChunk(out, "IEND", nullptr, 0);
    // Saved before fclose, which may change errno.
    const int code = errno;
    // Closing flushes buffered bytes, so a full disk may show only here. fclose stands first so
    // that it runs even when ok is already false.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        // Only a regular file is removed; a path naming a device is left in place.
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
        error = "Could not write " + file.string() + ": " + std::strerror(code ? code : errno);
        return false;
    }
    return true;
}

}  // namespace tb
