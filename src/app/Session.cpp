#include "app/Session.h"

#include <cstdio>
#include <utility>

#include "app/MatchReporter.h"
#include "app/MatchScene.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/engine/AtomicFile.h"
#include "presentation/PauseMenu.h"

namespace ink {

namespace {

/// A script plays at the headless pace in every front end, so it plays the same match.
constexpr float kScriptFrameTime = 1.0f / 60.0f;

/// Calls an operation by name on the component of the scene that answers it.
bool CallByName(Scene& scene, const std::string& name, bool arg, std::string* error) {
    const OperationRef op = OperationRef::Find(scene.types(), name, error);
    if (!op)
        return false;
    if (!CallOperation(op, arg, nullptr, &scene)) {
        *error = "no active " + op.type->name + " in the scene for \"" + name + "\"";
        return false;
    }
    return true;
}

}  // namespace

// Keeps references to both arguments, so they must outlive the session. A script that fails to
// load ends the constructor early, with the actions unset; Start then refuses to go on.
Session::Session(const CommandLine& cl, const TypeRegistry& types) : cl_(cl), types_(types) {
    if (!cl.script.empty()) {
        script_ = InputScript::Load(cl.script, &error_);
        if (!script_)
            return;
    }
    if (!cl.replay.empty())
        replay_ = Replay::Load(cl.replay, &error_);
    // The actions look up the scene when they are called, so they can be made before it exists.
    actions_ = MakeActions();
}

Session::~Session() = default;

bool Session::Start(const SessionSetup& setup) {
    if (!error_.empty())
        return false;
    // A replay starts from its own progress, in memory: the player's stays as it is.
    const std::filesystem::path data = replay_ ? std::filesystem::path() : setup.dataDir;
    settings_.emplace(data);
    if (replay_)
        replay_->ApplyProgress(*settings_);
    analytics_.emplace(data.empty() ? std::filesystem::path() : data / "analytics.jsonl");
    seed_ = replay_ ? replay_->seed : cl_.seed.value_or(setup.seed);
    sceneFile_ = replay_ && !replay_->scene.empty() ? replay_->scene : cl_.scene;
    recordFile_ = setup.record;
    canQuit_ = setup.canQuit;
    canSaveReplay_ = setup.canSaveReplay;
    scene_ =
        std::make_unique<Scene>(SceneSetup{cl_.assets,
                                           &types_,
                                           seed_,
                                           {&*settings_, &*analytics_, setup.haptics, setup.audio},
                                           CheckMatchScene});
    if (replay_)
        scene_->input().SetScreenSize(replay_->screen.x, replay_->screen.y);
    return true;
}

bool Session::Load() {
    if (!recordFile_.empty()) {
        // A run killed while it wrote the recording left its temporary; the
        // window's own folder of replays is swept the same way.
        const std::string name = recordFile_.filename().string();
        RemoveStaleTemporaries(recordFile_.parent_path(),
                               [&](std::string_view temp) { return temp == name; });
        const glm::ivec2 screen{scene_->input().screenWidth(), scene_->input().screenHeight()};
        recorder_.emplace(recordFile_, seed_, *settings_, screen, sceneFile_);
        recorder_->Listen(scene_->input());
    }
    return sceneFile_.empty() ? scene_->LoadInitial(&error_)
                              : scene_->LoadFile(sceneFile_, &error_);
}

// Called before RunFrame raises frame_, so frames[frame_] here is the same frame that RunFrame
// reads as frames[frame_ - 1]. Past the end of a replay the measured time is used.
float Session::NextFrameTime(float measured) const {
    if (replay_)
        return frame_ < static_cast<long>(replay_->frames.size()) ? replay_->frames[frame_].dt
                                                                  : measured;
    return script_ ? kScriptFrameTime : measured;
}

bool Session::ReplayEnded() const {
    return replay_ && frame_ >= static_cast<long>(replay_->frames.size());
}

// Messages about a click, text or call name the file and the event that made it.
std::string Session::Where() const {
    return script_ ? script_->Where() : cl_.replay.string() + ": frame " + std::to_string(frame_);
}

void Session::Fail(const std::string& problem) {
    // Later problems are dropped, so the message names the event that first went wrong.
    if (error_.empty())
        error_ = Where() + ": " + problem;
}

void Session::Record(InputEvent event) {
    if (!recorder_)
        return;
    // afterFrame_ is set only while RunFrame feeds a replay's "after" events, so recording a
    // replay again puts them back in the same list.
    afterFrame_ ? recorder_->RecordAfterFrame(std::move(event))
                : recorder_->Record(std::move(event));
}

InputActions Session::MakeActions() {
    return {[this](const std::string& path) {
                // A hidden button is a click the player could not make: noted, not
                // fatal, since when a match ends depends on how it went.
                std::string e;
                // Only a click that landed is recorded. If it failed, a path that names no object
                // ends the run, while an object that is there but can't be clicked gives just a
                // message.
                if (ClickButton(*scene_, path, &e)) {
                    Record({.kind = InputEvent::Kind::Click, .target = path});
                    return;
                }
                if (!scene_->Find(path))
                    Fail(e);
                else
                    std::fprintf(stderr, "inkblade: %s: %s; click ignored\n", Where().c_str(),
                                 e.c_str());
            },
            [this](const std::string& path, const std::string& text) {
                GameObject* o = scene_->Find(path);
                if (auto* field = o ? o->GetComponent<UiTextField>() : nullptr) {
                    field->SetText(text);
                    Record({.kind = InputEvent::Kind::Type, .target = path, .text = text});
                } else {
                    Fail("no text field at \"" + path + "\"");
                }
            },
            [this](const std::string& name, bool arg) {
                std::string e;
                // As with clicks, a call is recorded only when it was carried out.
                if (CallByName(*scene_, name, arg, &e))
                    Record({.kind = InputEvent::Kind::Call, .target = name, .arg = arg});
                else
                    Fail(e);
            },
            [this](const std::string& key) {
                // The player may press a key whenever he likes: one the scene
                // has no use for is no error.
                PauseMenu* menu = scene_->FindObjectOfType<PauseMenu>();
                if (!menu)
                    return;
                Record({.kind = InputEvent::Kind::Key, .target = key});
                // Every key other than kBackKey pauses.
                if (key == kBackKey)
                    menu->Back();
                else
                    menu->Pause();
            }};
}

// The key may come before the first RunFrame after a load, so the menu is told here whether it may
// quit. Going through the actions also records the key, as input of the next frame.
bool Session::PressKey(const std::string& key) {
    SetUpPauseMenu();
    if (!scene_->FindObjectOfType<PauseMenu>())
        return false;
    actions_.key(key);
    return true;
}

bool Session::quitAsked() const {
    const PauseMenu* menu = scene_->FindObjectOfType<PauseMenu>();
    return menu && menu->quitAsked();
}

bool Session::TakeReplayRequest() {
    PauseMenu* menu = scene_->FindObjectOfType<PauseMenu>();
    return menu && menu->TakeReplayRequest();
}

void Session::SetUpPauseMenu() {
    if (scene_->loadCount() == pauseMenuLoad_)
        return;
    pauseMenuLoad_ = scene_->loadCount();
    if (PauseMenu* menu = scene_->FindObjectOfType<PauseMenu>()) {
        menu->canQuit = canQuit_;
        menu->canSaveReplay = canSaveReplay_;
    }
}

void Session::ReportPause() {
    if (scene_->paused() == reportedPaused_)
        return;
    reportedPaused_ = scene_->paused();
    std::printf("%s frame=%ld time=%.3f\n", reportedPaused_ ? "paused" : "resumed", frame_,
                scene_->clock().time());
    std::fflush(stdout);
}

void Session::Feed(const InputEvent& event) {
    FeedInputEvent(event, scene_->input(), actions_);
}

void Session::FeedAll(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events)
        Feed(e);
}

void Session::AttachReporter() {
    if (scene_->loadCount() == reportedLoad_ || !scene_->FindObjectOfType<GameManager>())
        return;
    // Each scene load is one match: a fresh reporter listens to it.
    reportedLoad_ = scene_->loadCount();
    auto& reporter = scene_->CreateObject("MatchReporter").AddComponent<MatchReporter>();
    reporter.matchNumber = matchesStarted_ + 1;
    reporter.print = [this](const std::string& line) {
        std::puts(line.c_str());
        std::fflush(stdout);
        matchEnded_ = true;
    };
    reporter.printSword = [this](const std::string& line) {
        ++matchesStarted_;
        std::puts(line.c_str());
        std::fflush(stdout);
    };
}

bool Session::RunFrame(float dt, const FrameHooks& hooks) {
    // The script's calls and the front end's clicks around the scene's frame
    // belong to the frame: their changes are written with it, once.
    const SettingsStore::Batch batch(*settings_);
    ++frame_;
    AttachReporter();
    SetUpPauseMenu();
    Input& input = scene_->input();
    if (script_)
        script_->Feed(frame_, scene_->clock().time(), [this](const InputEvent& e) { Feed(e); });
    if (replay_)
        FeedAll(replay_->frames[frame_ - 1].before);
    if (!error_.empty())
        return false;
    input.SetOverUi(PointerOverUi(*scene_, input.nextPointerPosition()));
    if (hooks.before)
        hooks.before();
    if (recorder_)
        recorder_->StartFrame(dt, input);
    ReportPause();
    scene_->Frame(dt);
    if (replay_) {
        // Between frames, as the window's clicks are: the frame's own edges decide.
        afterFrame_ = true;
        FeedAll(replay_->frames[frame_ - 1].after);
        afterFrame_ = false;
        if (!error_.empty())
            return false;
    }
    if (hooks.after)
        hooks.after();
    ReportPause();
    // A finished match is on disk before the next one can crash.
    std::string e;
    if (std::exchange(matchEnded_, false) && !SaveRecording(&e))
        std::fprintf(stderr, "inkblade: %s\n", e.c_str());
    return true;
}

bool Session::SaveRecording(std::string* error) {
    // Having nothing to record counts as success.
    return !recorder_ || recorder_->Save(error);
}

}  // namespace ink
