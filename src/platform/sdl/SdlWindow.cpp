/*
 * Runs an OpenGL window on SDL and turns SDL's events into pointer input and a summary of the
 * rest. Each frame Pump joins the events held back last time with the new ones and passes them to
 * Handle one by one, until Handle reports a press or release, or one that must wait. Positions are
 * converted from SDL's, counted from the top, to drawable pixels counted from the bottom. Pump,
 * Swap and SaveScreenshot need the window and context that Open made.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Input.h"

namespace ink {

// Defined here, where SDL_Event is complete: the header only declares it, and waiting_ is a vector
// of them.
SdlWindow::SdlWindow() = default;

SdlWindow::~SdlWindow() {
    Close();
}

glm::ivec2 SdlWindow::DefaultSize(glm::ivec2 landscape) {
    // SDL counts these starts, so the matching quit below leaves a display already in use running.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return landscape;
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!known)
        return landscape;
    glm::ivec2 size = landscape;
    // Turned when the shapes disagree: 1280x720 on a usable 1080x1920 becomes 720x1280.
    if ((usable.h > usable.w) != (size.y > size.x))
        size = {size.y, size.x};
    // One factor for both sides keeps the proportions, and the 1 keeps the window from growing:
    // 1280x720 in a usable 800x600 gives 0.625, so 800x450.
    const float fit = std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(size.x),
                                static_cast<float>(usable.h) / static_cast<float>(size.y)});
    return {std::max(64, static_cast<int>(static_cast<float>(size.x) * fit)),
            std::max(64, static_cast<int>(static_cast<float>(size.y) * fit))};
}

bool SdlWindow::Open(const char* title, int width, int height, int samples, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("cannot start the display: ") + SDL_GetError();
        return false;
    }
    // A finger is the pointer: no mouse events made up from touches, and the
    // reverse, so every press arrives once.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // These must be set before the window is created, which picks its pixel format by them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The solids of the win camera's orbit need a depth buffer of their own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_ && samples > 0) {
        // Some drivers refuse multisampling: try again without it.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ =
            SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    if (!window_) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        *error = std::string("cannot get OpenGL 3.3: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    // SDL can start with text input on; once off, keys bring no typed text until StartTextInput
    // asks for it.
    SDL_StopTextInput();
    return true;
}

// The context goes before its window. Clearing both makes a second call harmless, such as the
// destructor's after an explicit Close.
void SdlWindow::Close() {
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
}

glm::ivec2 SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    if (window_)
        SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

// Scales window points to drawable pixels and flips y: in an 800x600 window with 1600x1200 pixels,
// (100, 50) becomes (200, 1100).
glm::vec2 SdlWindow::ToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const glm::ivec2 d = drawableSize();
    const float sx = static_cast<float>(d.x) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(d.y) / static_cast<float>(std::max(wh, 1));
    return {x * sx, static_cast<float>(d.y) - y * sy};
}

SdlWindow::Events SdlWindow::Pump(Input& input) {
    std::vector<SDL_Event> queue;
    // Held-back events go in front of the new ones, which keeps the order they came in.
    queue.swap(waiting_);
    for (SDL_Event e; SDL_PollEvent(&e);)
        queue.push_back(e);
    Events events;
    bool moved = false;
    std::size_t taken = 0;
    // An event that must wait is not counted as taken, while an edge is. Press, move, move,
    // release in one queue thus takes three Pumps: the press, both moves, then the release. Keys
    // queued behind wait as well.
    while (taken < queue.size()) {
        const Fed fed = Handle(queue[taken], input, events, moved);
        if (fed == Fed::NotYet)
            break;
        ++taken;
        if (fed == Fed::Edge)
            break;
    }
    waiting_.assign(queue.begin() + static_cast<std::ptrdiff_t>(taken), queue.end());
    const glm::ivec2 size = drawableSize();
    input.SetScreenSize(size.x, size.y);
    // A dense screen's window has more pixels than points: controls keep to
    // a fingertip's size in points.
    int points = 1, unused = 1;
    SDL_GetWindowSize(window_, &points, &unused);
    input.SetPointScale(static_cast<float>(size.x) / static_cast<float>(std::max(points, 1)));
    return events;
}

namespace {

/// The editing a key asks of a text field; none for keys that type or do nothing.
std::optional<TextEdit> EditOf(SDL_Keycode key, Uint16 mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    auto move = [&](CaretMotion m) {
        return TextEdit{.kind = TextEdit::Kind::Move, .motion = m, .extend = shift};
    };
    switch (key) {
        case SDLK_BACKSPACE:
            return TextEdit{.kind = TextEdit::Kind::Backspace};
        case SDLK_DELETE:
            return TextEdit{.kind = TextEdit::Kind::Delete};
        case SDLK_LEFT:
            return move(CaretMotion::Left);
        case SDLK_RIGHT:
            return move(CaretMotion::Right);
        case SDLK_HOME:
            return move(CaretMotion::Home);
        case SDLK_END:
            return move(CaretMotion::End);
        case SDLK_a:
            // A plain "a" is left to SDL_TEXTINPUT, which brings the letter itself.
            if (ctrl)
                return TextEdit{.kind = TextEdit::Kind::SelectAll};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Feeds one event to `input` or `events`. `moved` says whether this Pump has already moved the
// pointer. On NotYet nothing may have been changed, since the same event comes through here again
// at the next Pump.
SdlWindow::Fed SdlWindow::Handle(const SDL_Event& e, Input& input, Events& events, bool& moved) {
    const glm::ivec2 size = drawableSize();
    // With 1000x2000 pixels, a touch at (0.25, 0.1) lands at (250, 1800).
    auto finger = [&] { return glm::vec2{e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y}; };
    auto mouse = [&](int x, int y) {
        return ToScreen(static_cast<float>(x), static_cast<float>(y));
    };
    switch (e.type) {
        case SDL_QUIT:
            events.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                events.focusLost = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            events.focusLost = true;
            break;
        case SDL_KEYDOWN:
            // A held key repeats; one press is one step back.
            if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) &&
                !e.key.repeat)
                events.back = true;
            if (e.key.keysym.sym == SDLK_F12)
                events.screenshot = true;
            // Repeats count here, unlike for back, so a held Backspace goes on deleting.
            if (auto edit = EditOf(e.key.keysym.sym, e.key.keysym.mod))
                events.edits.push_back(*edit);
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                events.enter = true;
            break;
        case SDL_TEXTINPUT:
            events.edits.push_back({.kind = TextEdit::Kind::Insert, .typed = e.text.text});
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Only the left button is the pointer, and mouse events SDL makes from touches are
            // dropped, as the finger cases already feed those.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            input.Press(mouse(e.button.x, e.button.y));
            return Fed::Edge;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            if (moved)
                return Fed::NotYet;
            // The move first puts the pointer where the button went up, which may differ from the
            // last motion.
            input.Move(mouse(e.button.x, e.button.y));
            input.Release();
            return Fed::Edge;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            input.Move(mouse(e.motion.x, e.motion.y));
            moved = true;
            break;
        // Fingers come normalised to the window; the first one down is the pointer.
        case SDL_FINGERDOWN:
            // Further fingers are ignored until the pointer finger lifts, even across Pumps.
            if (finger_ >= 0)
                break;
            finger_ = static_cast<long long>(e.tfinger.fingerId);
            input.Press(finger());
            return Fed::Edge;
        case SDL_FINGERMOTION:
            if (static_cast<long long>(e.tfinger.fingerId) != finger_)
                break;
            input.Move(finger());
            moved = true;
            break;
        case SDL_FINGERUP:
            if (static_cast<long long>(e.tfinger.fingerId) != finger_)
                break;
            if (moved)
                return Fed::NotYet;
            input.Move(finger());
            input.Release();
            // Freed only once the release is fed: while it waits, finger_ must still match it.
            finger_ = -1;
            return Fed::Edge;
        default:
            break;
    }
    return Fed::Yes;
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

void SdlWindow::StartTextInput(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Call after drawing and before Swap: this reads the back buffer, whose contents are undefined
// once swapped.
bool SdlWindow::SaveScreenshot(const std::filesystem::path& file, std::string* error) const {
    const glm::ivec2 size = drawableSize();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size.x) * size.y * 4);
    // Rows are packed without padding, as the buffer's size and the stride given to the PNG writer
    // assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up, a PNG's top-down.
    stbi_flip_vertically_on_write(1);
    // A failure to make the folder is not reported here; the write then fails and gives the error.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.c_str(), size.x, size.y, 4, pixels.data(), size.x * 4)) {
        *error = "cannot write the screenshot " + file.string();
        return false;
    }
    return true;
}

std::filesystem::path SdlWindow::UserDataFolder(const char* organisation, const char* game) {
    char* pref = SDL_GetPrefPath(organisation, game);
    std::filesystem::path folder = pref ? pref : ".";
    SDL_free(pref);
    return folder;
}

void SdlWindow::Sleep(double seconds) {
    // A time already past returns at once, as a negative one would not fit the unsigned count.
    // 0.0167 seconds sleeps 16 ms.
    if (seconds > 0.0)
        SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

}  // namespace ink
