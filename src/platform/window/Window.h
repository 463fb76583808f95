// The game's one window and its OpenGL 3.3 core context. It can also run
// with no display at all (SDL's offscreen driver) to take screenshots. SDL
// and GL stay behind the pimpl so that including this header pulls neither.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

enum class WindowMode {
    Windowed,   // a real window on a display; fails when there is none
    Offscreen,  // SDL's offscreen driver: a GL context with no display at all
};

struct WindowConfig {
    std::string title = "Tillbrook";
    int width = 540;  // window units (points), portrait by default
    int height = 960;
    WindowMode mode = WindowMode::Windowed;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool highDpi = true;
    // The renderer multisamples its own picture where the GL affords it, so
    // the window's buffer normally has none; retried without when refused.
    int msaaSamples = 0;
};

enum class WindowEventType {
    Quit,     // the close button, Alt+F4 or the OS asking the game to end
    Paused,   // minimised, focus lost or sent to the background
    Resumed,  // back in front
    Resized,  // new window and drawable sizes (see Window::Size)
};

struct WindowEvent {
    WindowEventType type;
    int width = 0;  // for Resized: the window size in window units
    int height = 0;
};

// One captured frame, top row first, 4 bytes per pixel.
struct FrameCapture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and makes its GL context current. On failure it
    // returns false and `error` holds a message fit for the player.
    bool Open(const WindowConfig& config, std::string& error);
    void Close();
    bool IsOpen() const;
    bool IsOffscreen() const;

    // Every SDL event is handed to this sink (as a const SDL_Event*) before
    // the window looks at it; the input layer plugs in here.
    void SetEventSink(std::function<void(const void* sdlEvent)> sink);
    // Pumps the OS queue; returns the window-level events of this frame.
    // Paused/Resumed are reported on changes only.
    std::vector<WindowEvent> PollEvents();

    // Presents the back buffer.
    void SwapBuffers();

    int Width() const;  // window units
    int Height() const;
    int DrawableWidth() const;  // pixels of the GL framebuffer (high-DPI aware)
    int DrawableHeight() const;
    // Drawable pixels per window unit (1 on ordinary screens, 2 on retina).
    float PixelScale() const;

    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    void SetTitle(const std::string& title);
    void SetVsync(bool on);
    bool IsPaused() const;

    // Reads the back buffer as it is now: call after drawing and before
    // SwapBuffers.
    FrameCapture CaptureFrame() const;
    // CaptureFrame written as a PNG file; false with `error` on failure.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) const;

    // The message Open gives when there is no display to open a window on.
    static const char* NoDisplayMessage();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes top-row-first RGBA pixels to a PNG file.
bool WritePng(const std::filesystem::path& file, int width, int height, const uint8_t* rgba,
              std::string& error);
// The same, with the rows handed over one at a time from the top: `row(y)`
// gives image row `y` (width × 4 bytes), which must stay valid until the
// next call. Rows are asked for in order, each once.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::function<const uint8_t*(int y)>& row, std::string& error);

}  // namespace tb
