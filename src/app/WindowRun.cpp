#include "app/WindowRun.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/gl/GlRenderer.h"
#include "platform/headless/InputScript.h"
#include "platform/imgui/UiPainter.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"

namespace ink {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::filesystem::path UserDataFolder(const CommandLine& cl) {
    if (!cl.dataDir.empty()) return cl.dataDir;
    char* pref = SDL_GetPrefPath("Inkblade", "Inkblade");
    std::filesystem::path folder = pref ? pref : ".";
    SDL_free(pref);
    return folder;
}

/// Frame times split by kind, summarised every few seconds.
class FrameStats {
public:
    void Add(double logic, double physics, double drawing) {
        logic_.push_back(logic);
        physics_.push_back(physics);
        drawing_.push_back(drawing);
    }
    void PrintIfDue(double now) {
        if (now < next_) return;
        next_ = now + 5.0;
        if (logic_.empty()) return;
        std::printf("stats frames=%zu logic %s physics %s drawing %s\n", logic_.size(),
                    Summary(logic_).c_str(), Summary(physics_).c_str(), Summary(drawing_).c_str());
        std::fflush(stdout);
        logic_.clear();
        physics_.clear();
        drawing_.clear();
    }

private:
    static std::string Summary(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        const double p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
        char text[64];
        std::snprintf(text, sizeof text, "median=%.2fms p99=%.2fms", median * 1e3, p99 * 1e3);
        return text;
    }
    std::vector<double> logic_, physics_, drawing_;
    double next_ = 5.0;
};

/// Routes the pointer to interface buttons and the text field: a button is
/// clicked when a press that began on it is let go on it.
class WidgetInput {
public:
    void AfterFrame(Scene& scene, SdlWindow& window, const SdlWindow::Events& events) {
        const Input& in = scene.input();
        const glm::vec2 p = in.pointerPosition();
        if (in.GetPointerDown()) {
            pressed_ = Hit<UiButton>(scene, p);
            UiTextField* field = Hit<UiTextField>(scene, p);
            if (field != focused_.get()) {
                focused_ = field;
                window.StartTextInput(field != nullptr);
            }
        }
        if (in.GetPointerUp()) {
            UiButton* button = pressed_.get();
            if (button && button == Hit<UiButton>(scene, p)) button->Click();
            pressed_ = nullptr;
        }
        if (UiTextField* field = focused_.get()) {
            std::string text = field->text;
            for (int i = 0; i < events.backspaces && !text.empty(); ++i) {
                // Drop one whole UTF-8 character.
                std::size_t cut = text.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
                text.erase(cut);
                field->SetText(text);
            }
            for (char c : events.typed) {
                if (field->maxLength > 0 && static_cast<int>(field->text.size()) >= field->maxLength) break;
                field->SetText(field->text + c);
            }
            if (events.enter) {
                focused_ = nullptr;
                window.StartTextInput(false);
            }
        }
    }
    const UiTextField* focused() const { return focused_.get(); }

private:
    template <class T>
    static T* Hit(Scene& scene, glm::vec2 p) {
        T* found = nullptr;
        for (T* e : scene.FindObjectsOfType<T>())
            if (e->Contains(p)) found = e;  // the last drawn is on top
        return found;
    }
    Ref<UiButton> pressed_;
    Ref<UiTextField> focused_;
};

}  // namespace

int RunWindow(const CommandLine& cl, const TypeRegistry& types) {
    std::optional<InputScript> script;
    if (!cl.script.empty()) {
        std::string error;
        script = InputScript::Load(cl.script, &error);
        if (!script) {
            std::fprintf(stderr, "inkblade: %s\n", error.c_str());
            return 1;
        }
    }
    SdlWindow window;
    std::string error;
    if (!window.Open("Inkblade", cl.width, cl.height, &error)) {
        std::fprintf(stderr, "inkblade: %s\n", error.c_str());
        return 1;
    }
    GlRenderer renderer;
    UiPainter painter;
    if (!renderer.Init() || !painter.Init(kFont)) {
        std::fprintf(stderr, "inkblade: cannot set up drawing (OpenGL 3.3 and %s are needed)\n", kFont);
        return 1;
    }
    const std::filesystem::path data = UserDataFolder(cl);
    SettingsStore settings(data);
    Analytics analytics(data / "analytics.jsonl");
    std::unique_ptr<HapticDevice> haptics = MakeControllerHaptics();
    SdlAudio audio(cl.assets);
    Scene scene(SceneSetup{cl.assets, &types, cl.seed, {&settings, &analytics, haptics.get(), &audio}});
    window.Pump(scene.input());  // the screen size before anything reads it
    const bool loaded = cl.scene.empty() ? scene.LoadInitial(&error) : scene.LoadFile(cl.scene, &error);
    if (!loaded) {
        std::fprintf(stderr, "inkblade: %s\n", error.c_str());
        return 1;
    }

    WidgetInput widgets;
    FrameStats stats;
    auto shots = cl.screenshots;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frame = 0;
    int screenshotCount = 0;
    for (;;) {
        const auto start = Clock::now();
        const SdlWindow::Events events = window.Pump(scene.input());
        if (events.quit) break;
        ++frame;
        // A script plays at the headless pace, so it plays the same match.
        float dt = std::chrono::duration<float>(start - last).count();
        last = start;
        if (script) {
            dt = 1.0f / 60.0f;
            script->Feed(frame, scene.clock().time(), scene.input(),
                         {[&](const std::string& path) {
                              std::string e;
                              if (!ClickButton(scene, path, &e)) std::fprintf(stderr, "inkblade: script: %s\n", e.c_str());
                          },
                          [&](const std::string& path, const std::string& text) {
                              GameObject* o = scene.Find(path);
                              if (auto* f = o ? o->GetComponent<UiTextField>() : nullptr) f->SetText(text);
                          },
                          [&](const std::string&, bool) {}});
        }
        scene.input().SetOverUi(PointerOverUi(scene, scene.input().nextPointerPosition()));
        const auto logicStart = Clock::now();
        scene.Frame(dt);
        // Between frames, as a script's clicks are: the frame's own edges decide.
        widgets.AfterFrame(scene, window, events);
        const double frameSeconds = std::chrono::duration<double>(Clock::now() - logicStart).count();
        const auto drawStart = Clock::now();
        const glm::ivec2 size = window.drawableSize();
        renderer.Draw(scene, size.x, size.y);
        painter.Draw(scene, size.x, size.y, dt, widgets.focused());
        const double drawSeconds = std::chrono::duration<double>(Clock::now() - drawStart).count();

        const double now = scene.clock().time();
        for (auto it = shots.begin(); it != shots.end();) {
            if (now + 1e-6 < it->first) {
                ++it;
                continue;
            }
            if (!window.SaveScreenshot(it->second, &error)) std::fprintf(stderr, "inkblade: %s\n", error.c_str());
            it = shots.erase(it);
        }
        if (events.screenshot) {
            const auto file = data / ("screenshot-" + std::to_string(++screenshotCount) + ".png");
            if (window.SaveScreenshot(file, &error))
                std::printf("screenshot %s\n", file.c_str());
            else
                std::fprintf(stderr, "inkblade: %s\n", error.c_str());
        }
        window.Swap();
        if (cl.stats) {
            stats.Add(frameSeconds - scene.lastPhysicsSeconds(), scene.lastPhysicsSeconds(), drawSeconds);
            stats.PrintIfDue(now);
        }
        if (cl.quitAfter > 0 && now >= cl.quitAfter) break;
        // Without vertical sync (a virtual display) keep to the target rate.
        const double budget = 1.0 / std::max(scene.targetFrameRate, 1);
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (!script && spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    painter.Shutdown();
    renderer.Shutdown();
    return 0;
}

}  // namespace ink
