// The browser front end of a session: the canvas's events, the phone's
// keyboard, the page told of each frame and of the controls on screen, the
// replay handed over as a download, and the frames called by the browser.
// The screen front end (ScreenFrontEnd.h) plays and draws them.
#include "frontends/WebRun.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/SceneDigest.h"
#include "app/Session.h"
#include "frontends/ScreenFrontEnd.h"
#include "platform/GameObject.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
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

/// Everything a page's game holds; it lives as long as the page. As the
/// screen front end's screen it is the canvas, the phone's keyboard, the
/// page told of each frame, and the saves in IndexedDB.
struct WebGame final : Screen {
    WebGame(const CommandLine& commandLine, const TypeRegistry& types)
        : cl(commandLine), session(cl, types), audio(cl.assets), front(session, *this, cl) {}

    bool Frame();

    ScreenEvents Pump(Input& pointer) override {
        WebCanvas::Events events = canvas.Pump(pointer);
        return {.backs = events.backs,
                .focusLost = events.focusLost,
                .contextRestored = events.contextRestored,
                .typing = {.text = std::move(events.text), .enter = events.enter}};
    }
    glm::ivec2 drawableSize() const override { return canvas.drawableSize(); }
    bool canDraw() const override { return !canvas.contextLost(); }
    double Now() const override { return WebNow() / 1000.0; }
    /// The phone's keyboard: a hidden input of the page, opened on the field's text.
    void Focus(const UiTextField* field) override {
        if (field)
            canvas.StartTextInput(true, field->text, field->maxLength);
        else
            canvas.StartTextInput(false);
    }
    void BeforeWidgets(Scene& scene) override { ShowTextFields(scene, canvas); }
    void Present(Session& played) override;
    std::string storageError() const override { return WebStorageError(); }
    void OfferReplay(Session& played) override;

    CommandLine cl;
    Session session;
    std::filesystem::path recording;
    WebCanvas canvas;
    SdlAudio audio;
    std::unique_ptr<HapticDevice> haptics = MakeWebHaptics();
    ScreenFrontEnd front;
    bool shown = false;
    std::string controlsShown;
};

void WebGame::Present(Session& played) {
    if (!shown) {
        shown = true;
        WebFirstFrameShown();
    }
    ShowControls(played.scene(), canvas, controlsShown);
    WebFramePlayed(played.frame(), played.scene().clock().time());
}

void WebGame::OfferReplay(Session& played) {
    std::string error;
    if (!played.SaveRecording(&error) || !WebOfferFile(recording.string(), "inkblade-replay.json"))
        std::fprintf(stderr, "inkblade: cannot offer the replay: %s\n",
                     error.empty() ? "nothing recorded" : error.c_str());
    else
        std::printf("replay offered frame=%ld digest=%s\n", played.frame(),
                    SceneDigest(played.scene()).c_str());
    std::fflush(stdout);
}

bool WebGame::Frame() {
    const ScreenFrontEnd::Outcome outcome = front.Frame();
    // A page's script stops where a headless run of it would.
    if (outcome == ScreenFrontEnd::Outcome::Going &&
        !(session.scripted() && session.frame() >= cl.frames))
        return true;
    // What the session came to, as the window's end line has it, to compare
    // with a headless run of the same script.
    front.PrintEndLine();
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
    if (!game->canvas.Open(fixed, &error) || !game->front.InitDrawing(kFont)) {
        std::fprintf(stderr, "inkblade: cannot set up drawing: %s\n",
                     error.empty() ? "no WebGL 2 or no font" : error.c_str());
        return 1;
    }
    if (!game->front.Start(
            {.dataDir = cl.dataDir.empty() ? kWebDataFolder : cl.dataDir,
             .seed = static_cast<std::uint64_t>(WebNow() * 1000.0) ^ 0x9E3779B97F4A7C15ull,
             .record = game->recording,
             .haptics = game->haptics.get(),
             .audio = &game->audio,
             .canQuit = false,
             .canSaveReplay = !session.replay()}))
        return 1;
    RunWebMainLoop([game] { return game->Frame(); });
    return 0;
}

}  // namespace ink
