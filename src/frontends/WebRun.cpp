#include "frontends/WebRun.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/SceneDigest.h"
#include "app/Session.h"
#include "frontends/FrameStats.h"
#include "frontends/WidgetInput.h"
#include "inputfiles/InputEvent.h"
#include "platform/GameObject.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/gl/GlRenderer.h"
#include "platform/imgui/UiPainter.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebPage.h"

namespace ink {

namespace {

/// Where a page records its session when no --record says: the page's
/// memory, handed over as a file by the pause panel's SAVE REPLAY.
constexpr const char* kSessionReplay = "/tmp/inkblade-replay.json";

/// Preloaded into the page's file system from the machine that built it.
constexpr const char* kFont = "/fonts/DejaVuSans-Bold.ttf";

/// The phone's keyboard: a hidden input of the page, opened on the field's text.
class PageKeyboard : public TextKeyboard {
public:
    explicit PageKeyboard(WebCanvas& canvas) : canvas_(canvas) {}
    void Focus(const UiTextField* field) override {
        if (field)
            canvas_.StartTextInput(true, field->text, field->maxLength);
        else
            canvas_.StartTextInput(false);
    }

private:
    WebCanvas& canvas_;
};

/// Where the text fields are: a tap that ends on one opens the keyboard
/// inside the tap's own event, the only place a phone allows it.
void ShowTextFields(Scene& scene, WebCanvas& canvas) {
    std::vector<WebCanvas::Area> areas;
    for (UiTextField* field : scene.FindObjectsOfType<UiTextField>()) {
        const glm::vec2 c = field->screenCenter(), half = field->screenSize() * 0.5f;
        areas.push_back({c - half, c + half});
    }
    canvas.SetTextFieldAreas(std::move(areas));
}

/// The controls on screen, for whatever drives the page (the browser tests
/// find and measure them so), told to the page when they change.
void ShowControls(Scene& scene, const WebCanvas& canvas, std::string& last) {
    nlohmann::json controls = nlohmann::json::array();
    for (const UiElement* e : scene.FindObjectsOfType<UiElement>()) {
        if (!e->pressable())
            continue;
        const glm::vec2 half = e->screenSize() * 0.5f;
        const glm::vec2 topLeft = canvas.ToCss(e->screenCenter() + glm::vec2(-half.x, half.y));
        const glm::vec2 bottomRight = canvas.ToCss(e->screenCenter() + glm::vec2(half.x, -half.y));
        controls.push_back({{"path", e->gameObject().Path()},
                            {"x", topLeft.x},
                            {"y", topLeft.y},
                            {"w", bottomRight.x - topLeft.x},
                            {"h", bottomRight.y - topLeft.y}});
    }
    std::string text = controls.dump();
    if (text == last)
        return;
    last = std::move(text);
    WebControlsShown(last);
}

/// Everything a page's game holds; it lives as long as the page.
struct WebGame {
    WebGame(const CommandLine& commandLine, const TypeRegistry& types)
        : cl(commandLine), session(cl, types), audio(cl.assets) {}

    bool Frame();
    void Draw(float dt);
    void OfferReplay();

    CommandLine cl;
    Session session;
    std::filesystem::path recording;
    WebCanvas canvas;
    GlRenderer renderer;
    UiPainter painter;
    SdlAudio audio;
    std::unique_ptr<HapticDevice> haptics = MakeWebHaptics();
    PageKeyboard keyboard{canvas};
    WidgetInput widgets;
    FrameStats stats;
    WebCanvas::Events events;
    FrameHooks hooks;
    double last = 0;
    bool shown = false;
    std::string controlsShown;
};

void WebGame::Draw(float dt) {
    const glm::ivec2 size = canvas.drawableSize();
    renderer.Draw(session.scene(), size.x, size.y);
    const std::string& settingsError = session.settings().saveError();
    const std::string storageError = WebStorageError();
    const std::string& why = settingsError.empty() ? storageError : settingsError;
    painter.SetNotice(why.empty() ? std::string() : "Progress could not be saved: " + why);
    painter.Draw(session.scene(), size.x, size.y, dt, widgets.focused());
}

void WebGame::OfferReplay() {
    std::string error;
    if (!session.SaveRecording(&error) || !WebOfferFile(recording.string(), "inkblade-replay.json"))
        std::fprintf(stderr, "inkblade: cannot offer the replay: %s\n",
                     error.empty() ? "nothing recorded" : error.c_str());
    else
        std::printf("replay offered frame=%ld\n", session.frame());
    std::fflush(stdout);
}

bool WebGame::Frame() {
    const double start = WebNow();
    Scene& scene = session.scene();
    Input ignoredPointer;
    events = canvas.Pump(session.replay() ? ignoredPointer : scene.input());
    if (events.contextRestored && !(renderer.Init() && painter.RemakeDrawing()))
        std::fprintf(stderr, "inkblade: cannot draw again after the GL context came back\n");
    if (!session.replay()) {
        // A page cannot close itself, so back only ever opens and closes the
        // pause panel; a script plays the same match whether the page is seen or not.
        for (int i = 0; i < events.backs; ++i)
            session.PressKey(kBackKey);
        if (events.focusLost && !session.scripted())
            session.PressKey(kFocusLostKey);
    }
    const float dt = session.NextFrameTime(static_cast<float>((start - last) / 1000.0));
    last = start;
    const bool ok = !session.ReplayEnded() && session.RunFrame(dt, hooks);
    if (!ok && !session.error().empty())
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
    if (ok && session.TakeReplayRequest())
        OfferReplay();
    const double drawStart = WebNow();
    if (!canvas.contextLost())
        Draw(dt);
    const double end = WebNow();
    if (!shown) {
        shown = true;
        WebFirstFrameShown();
    }
    const double now = scene.clock().time();
    ShowControls(scene, canvas, controlsShown);
    WebFramePlayed(session.frame(), now);
    if (cl.stats) {
        const double physics = scene.lastPhysicsSeconds();
        stats.Add({.whole = (end - start) / 1000.0,
                   .logic = (drawStart - start) / 1000.0 - physics,
                   .physics = physics,
                   .drawing = (end - drawStart) / 1000.0});
        stats.PrintIfDue(now);
    }
    const bool done = !ok || (cl.quitAfter > 0 && now >= cl.quitAfter) ||
                      (session.scripted() && session.frame() >= cl.frames);
    if (!done)
        return true;
    // What the session came to, as the window's end line has it, to compare
    // with a headless run of the same script.
    std::printf("end frames=%ld time=%.3f digest=%s\n", session.frame(), now,
                SceneDigest(scene).c_str());
    std::fflush(stdout);
    return false;
}

}  // namespace

int RunWeb(const CommandLine& cl, const TypeRegistry& types) {
    // The page may call its frames until the tab closes.
    auto* game = new WebGame(cl, types);
    Session& session = game->session;
    if (!session.error().empty()) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    game->recording = cl.record.empty() && !session.replay() ? kSessionReplay : cl.record;
    std::string error;
    // A script's and a replay's pointer positions are pixels of their own screen size.
    const glm::ivec2 fixed = session.replay()     ? session.replay()->screen
                             : session.scripted() ? glm::ivec2{cl.width, cl.height}
                                                  : glm::ivec2{0, 0};
    if (!game->canvas.Open(fixed, &error) || !game->renderer.Init() || !game->painter.Init(kFont)) {
        std::fprintf(stderr, "inkblade: cannot set up drawing: %s\n",
                     error.empty() ? "no WebGL 2 or no font" : error.c_str());
        return 1;
    }
    if (!session.Start(
            {.dataDir = cl.dataDir.empty() ? kWebDataFolder : cl.dataDir,
             .seed = static_cast<std::uint64_t>(WebNow() * 1000.0) ^ 0x9E3779B97F4A7C15ull,
             .record = game->recording,
             .haptics = game->haptics.get(),
             .audio = &game->audio,
             .canQuit = false,
             .canSaveReplay = !session.replay()})) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    Input ignoredPointer;
    game->canvas.Pump(session.replay() ? ignoredPointer : session.scene().input());
    if (!session.Load()) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    if (!session.replay()) {
        game->hooks.before = [game] {
            ShowTextFields(game->session.scene(), game->canvas);
            game->widgets.BeforeFrame(game->session.scene(), game->keyboard);
        };
        game->hooks.after = [game] {
            game->widgets.AfterFrame(game->session.scene(), game->keyboard,
                                     {.text = game->events.text, .enter = game->events.enter},
                                     game->session.recorder());
        };
    }
    game->last = WebNow();
    RunWebMainLoop([game] { return game->Frame(); });
    return 0;
}

}  // namespace ink
