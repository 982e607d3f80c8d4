// Recording a session into a replay as it is played, and the folder of
// replays the window keeps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "inputfiles/Replay.h"
#include "platform/Input.h"

namespace ink {

class SettingsStore;

/// Records a session as it is played. Cheap per frame: it appends to memory
/// and writes only when asked.
class ReplayRecorder {
public:
    /// Starts a session from the progress in `settings` now, before the scene
    /// loads, with the screen size the load will see.
    ReplayRecorder(std::filesystem::path file, std::uint64_t seed, const SettingsStore& settings,
                   glm::ivec2 screen, const std::filesystem::path& scene);
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    /// Stops listening to the input given to Listen, which must still exist.
    ~ReplayRecorder();

    /// Records every pointer event fed to `input` from now on.
    void Listen(Input& input);
    /// Records a click, text or call made before the next frame.
    void Record(InputEvent event);
    /// Records a click or text that followed the last frame.
    void RecordAfterFrame(InputEvent event);
    /// Closes the input of the frame about to run with `dt`; call right
    /// before Scene::Frame.
    void StartFrame(float dt, const Input& input);
    /// Writes the session so far; false with `error` set when it cannot.
    bool Save(std::string* error);

    const Replay& replay() const { return replay_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void TakePointerEvents();

    std::filesystem::path file_;
    Replay replay_;
    std::vector<PointerEvent> log_;
    std::vector<InputEvent> pending_;
    glm::ivec2 screen_;
    float points_ = 1.0f;
    Input::Insets insets_;
    Input* input_ = nullptr;
};

/// A new file name in `folder` for a session starting now (UTC), after
/// removing the temporaries of writers that died and then the oldest replays
/// there until fewer than `keep` are left and they take at most `maxBytes`.
std::filesystem::path NewReplayFile(const std::filesystem::path& folder, int keep = 20,
                                    std::uintmax_t maxBytes = std::uintmax_t{50} << 20);

}  // namespace ink
