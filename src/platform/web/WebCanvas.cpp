#include "platform/web/WebCanvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/Input.h"

namespace ink {

namespace {

constexpr const char* kCanvas = "#canvas";
/// A phone's full pixel density costs more fill than it shows: past this many
/// pixels the canvas draws coarser and the page scales it up.
constexpr double kMaxPixels = 2.2e6;
constexpr double kMaxDensity = 3.0;

// The page's keyboard input (web/index.html), opened, closed and read here.
EM_JS(void, KeyboardOpen, (const char* text, int maxLength), {
    const input = document.getElementById("keyboard");
    if (!input)
        return;
    input.value = UTF8ToString(text);
    if (maxLength > 0)
        input.maxLength = maxLength;
    input.inkOpen = true;
    input.focus({preventScroll : true});
    // Typing replaces the name there, as a phone's player expects of a tapped field.
    input.select();
});
EM_JS(void, KeyboardClose, (), {
    const input = document.getElementById("keyboard");
    if (!input)
        return;
    input.inkOpen = false;
    input.blur();
});
EM_JS(void, KeyboardFocusNow, (), {
    const input = document.getElementById("keyboard");
    if (!input)
        return;
    input.focus({preventScroll : true});
    input.select();
});
/// 1 when the text changed since the last call (it is copied into `out`), 2
/// when typing ended, 3 for both, 0 for neither.
EM_JS(int, KeyboardTake, (char* out, int size), {
    const input = document.getElementById("keyboard");
    if (!input)
        return 0;
    let what = 0;
    if (input.inkChanged) {
        stringToUTF8(input.value, out, size);
        input.inkChanged = false;
        what |= 1;
    }
    if (input.inkEnded) {
        input.inkEnded = false;
        what |= 2;
    }
    return what;
});
// The keys of the page: Escape, the phone's back gesture and the page going
// out of sight. Back is a step into history entries of our own, two at most
// above the page's, each pushed at a gesture of the player: the browser passes
// over entries a page pushed without one, so a page cannot keep a player who
// means to leave. With two, the back that paused leaves one behind for the
// back that resumes, and the page stays; a third back with no touch between
// leaves it, as the browser means it to.
EM_JS(void, KeysListen, (), {
    const keys = (Module.inkKeys = {back : 0, hidden : 0, depth : 0});
    const arm = function(e) {
        if (keys.depth >= 2 || (e.type == "keydown" && e.key == "Escape"))
            return;
        keys.depth++;
        history.pushState({inkblade : keys.depth}, "");
    };
    // The events that carry the player's activation, one of them per gesture.
    window.addEventListener("pointerup", arm, true);
    window.addEventListener("keydown", arm, true);
    window.addEventListener(
        "popstate", function(e) {
            const depth = (e.state && e.state.inkblade) || 0;
            if (depth < keys.depth)
                keys.back += keys.depth - depth;
            keys.depth = depth;
        });
    window.addEventListener(
        "keydown", function(e) {
            if (e.key == "Escape" && !e.repeat) {
                keys.back++;
                e.preventDefault();
            }
        });
    document.addEventListener(
        "visibilitychange", function() {
            if (document.visibilityState == "hidden")
                keys.hidden++;
        });
    window.addEventListener(
        "blur", function() { keys.hidden++; });
});
/// Back presses since the last call, times two, plus 1 when the page went out
/// of sight meanwhile.
EM_JS(int, KeysTake, (), {
    const keys = Module.inkKeys;
    if (!keys)
        return 0;
    const taken = Math.min(keys.back, 1000) * 2 + (keys.hidden > 0 ? 1 : 0);
    keys.back = 0;
    keys.hidden = 0;
    return taken;
});
// The page's safe-area insets in CSS pixels (left, right, top, bottom), as
// its probe element (web/index.html) takes them from env(safe-area-inset-*).
EM_JS(void, SafeInsetsCss, (float* out), {
    const probe = document.getElementById("safe-area");
    const style = probe ? getComputedStyle(probe) : null;
    const sides = [ "Left", "Right", "Top", "Bottom" ];
    for (let i = 0; i < 4; ++i)
        HEAPF32[(out >> 2) + i] = style ? parseFloat(style["padding" + sides[i]]) || 0 : 0;
});
EM_JS(double, CssWidth, (), { return Module.canvas.getBoundingClientRect().width; });
EM_JS(double, CssHeight, (), { return Module.canvas.getBoundingClientRect().height; });

WebCanvas::Kind TouchKind(int eventType) {
    return eventType == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebCanvas::Kind::Down
           : eventType == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebCanvas::Kind::Move
                                                     : WebCanvas::Kind::Up;
}

EM_BOOL OnTouchEvent(int eventType, const EmscriptenTouchEvent* e, void* user) {
    auto* canvas = static_cast<WebCanvas*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged)
            canvas->OnTouch(TouchKind(eventType), t.identifier, static_cast<float>(t.clientX),
                            static_cast<float>(t.clientY));
    }
    // Taken: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL OnMouseEvent(int eventType, const EmscriptenMouseEvent* e, void* user) {
    auto* canvas = static_cast<WebCanvas*>(user);
    if (eventType != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0)
        return EM_FALSE;
    const WebCanvas::Kind kind = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebCanvas::Kind::Down
                                 : eventType == EMSCRIPTEN_EVENT_MOUSEUP ? WebCanvas::Kind::Up
                                                                         : WebCanvas::Kind::Move;
    canvas->OnPointer(kind, static_cast<float>(e->clientX), static_cast<float>(e->clientY));
    return kind == WebCanvas::Kind::Down ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnContextEvent(int eventType, const void*, void* user) {
    static_cast<WebCanvas*>(user)->OnContext(eventType == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST);
    // Taken: a lost context that is not taken never comes back.
    return EM_TRUE;
}

}  // namespace

WebCanvas::WebCanvas() = default;

WebCanvas::~WebCanvas() {
    emscripten_html5_remove_all_event_listeners();
    if (context_)
        emscripten_webgl_destroy_context(context_);
}

bool WebCanvas::Open(glm::ivec2 fixedSize, std::string* error) {
    fixedSize_ = fixedSize;
    Resize();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context_ = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context_ <= 0) {
        *error = "this browser has no WebGL 2";
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouchEvent);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouseEvent);
    // Moves and the release reach us off the canvas too, so a stroke that
    // leaves it still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseEvent);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseEvent);
    emscripten_set_webglcontextlost_callback(
        kCanvas, this, EM_TRUE, reinterpret_cast<em_webgl_context_callback>(OnContextEvent));
    emscripten_set_webglcontextrestored_callback(
        kCanvas, this, EM_TRUE, reinterpret_cast<em_webgl_context_callback>(OnContextEvent));
    KeysListen();
    return true;
}

void WebCanvas::Resize() {
    cssSize_ = {static_cast<float>(std::max(CssWidth(), 1.0)),
                static_cast<float>(std::max(CssHeight(), 1.0))};
    glm::ivec2 want = fixedSize_;
    if (want.x <= 0 || want.y <= 0) {
        const double css = static_cast<double>(cssSize_.x) * cssSize_.y;
        const double density = std::min(
            {emscripten_get_device_pixel_ratio(), kMaxDensity, std::sqrt(kMaxPixels / css)});
        want = {static_cast<int>(std::lround(cssSize_.x * density)),
                static_cast<int>(std::lround(cssSize_.y * density))};
    }
    if (want != size_) {
        emscripten_set_canvas_element_size(kCanvas, want.x, want.y);
        size_ = want;
    }
}

glm::vec2 WebCanvas::ToScreen(glm::vec2 css) const {
    return {css.x * static_cast<float>(size_.x) / cssSize_.x,
            static_cast<float>(size_.y) - css.y * static_cast<float>(size_.y) / cssSize_.y};
}

glm::vec2 WebCanvas::ToCss(glm::vec2 screen) const {
    return {screen.x * cssSize_.x / static_cast<float>(size_.x),
            (static_cast<float>(size_.y) - screen.y) * cssSize_.y / static_cast<float>(size_.y)};
}

void WebCanvas::OnPointer(Kind kind, float cssX, float cssY) {
    if (kind == Kind::Down) {
        if (mouseDown_ || finger_ >= 0)
            return;
        mouseDown_ = true;
    } else if (kind == Kind::Up) {
        if (!mouseDown_)
            return;
        mouseDown_ = false;
    } else if (finger_ >= 0) {
        return;  // a finger is the pointer now
    }
    waiting_.push_back({kind, {cssX, cssY}});
}

void WebCanvas::OnTouch(Kind kind, long id, float cssX, float cssY) {
    if (kind == Kind::Down) {
        if (finger_ >= 0 || mouseDown_)
            return;
        finger_ = id;
    } else if (id != finger_) {
        return;
    }
    if (kind == Kind::Up) {
        finger_ = -1;
        const glm::vec2 at = ToScreen({cssX, cssY});
        for (const Area& a : fieldAreas_)
            if (at.x >= a.min.x && at.x <= a.max.x && at.y >= a.min.y && at.y <= a.max.y)
                KeyboardFocusNow();
    }
    waiting_.push_back({kind, {cssX, cssY}});
}

void WebCanvas::OnContext(bool lost) {
    lost_ = lost;
    if (!lost)
        restored_ = true;
}

WebCanvas::Events WebCanvas::Pump(Input& input) {
    Events events;
    Resize();
    bool moved = false;
    while (!waiting_.empty()) {
        const PointerEvent e = waiting_.front();
        const glm::vec2 at = ToScreen(e.css);
        if (e.kind == Kind::Move) {
            input.Move(at);
            moved = true;
        } else if (e.kind == Kind::Down) {
            input.Press(at);
            waiting_.pop_front();
            break;
        } else {
            if (moved)
                break;
            input.Move(at);
            input.Release();
            waiting_.pop_front();
            break;
        }
        waiting_.pop_front();
    }
    input.SetScreenSize(size_.x, size_.y);
    const float perCss = static_cast<float>(size_.x) / cssSize_.x;
    input.SetPointScale(perCss);
    float insets[4];
    SafeInsetsCss(insets);
    input.SetSafeInsets(
        {insets[0] * perCss, insets[1] * perCss, insets[2] * perCss, insets[3] * perCss});
    // About 7 mm, a fingertip's width, on the page's own scale.
    constexpr float kFingerReachCss = 40.0f;
    input.SetFingerReach(kFingerReachCss * perCss);
    char text[1024];
    const int typed = KeyboardTake(text, sizeof text);
    if (typed & 1)
        events.text = std::string(text);
    events.enter = (typed & 2) != 0;
    const int keys = KeysTake();
    events.backs = keys / 2;
    events.focusLost = (keys & 1) != 0;
    events.contextRestored = restored_;
    restored_ = false;
    return events;
}

void WebCanvas::StartTextInput(bool on, const std::string& text, int maxLength) {
    if (on)
        KeyboardOpen(text.c_str(), maxLength);
    else
        KeyboardClose();
}

}  // namespace ink
