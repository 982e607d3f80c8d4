// A fixture that runs the real test scene of assets/ on real services: a
// settings store and analytics in a temporary folder, recording haptics and audio.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/GameTypes.h"
#include "platform/Analytics.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/headless/RecordingAudio.h"
#include "platform/headless/RecordingHaptics.h"
#include "support/TempDir.h"

namespace ink::test {

class MatchScene : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    /// Starts a new process's worth of scene on the same data folder.
    void Load(const char* sceneFile = "test_scene.json", std::uint64_t seed = 1) {
        scene.reset();
        store = std::make_unique<SettingsStore>(data.path());
        analytics = std::make_unique<Analytics>(data.path() / "analytics.jsonl");
        scene = std::make_unique<Scene>(SceneSetup{
            INKBLADE_ASSETS, &GameTypes(), seed, {store.get(), analytics.get(), &haptics, &audio}});
        std::string error;
        ASSERT_TRUE(scene->LoadFile(std::filesystem::path(INKBLADE_ASSETS) / sceneFile, &error))
            << error;
    }
    /// Loads the scene anew at the end of a frame, as the result buttons do.
    void Reload() {
        scene->LoadScene(0);
        scene->Frame(kFrame);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            scene->Frame(kFrame);
    }

    TempDir data;
    RecordingHaptics haptics;
    RecordingAudio audio;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Scene> scene;
};

}  // namespace ink::test
