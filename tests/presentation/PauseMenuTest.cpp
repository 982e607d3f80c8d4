// The pause panel of the real scene: what a pause stops and leaves alone, the
// sound, vibration and shake switches in the settings store, restart and quit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/SceneDigest.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Ui.h"
#include "presentation/CameraShake.h"
#include "presentation/PauseMenu.h"
#include "presentation/UIManager.h"
#include "support/Files.h"
#include "support/MatchScene.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each test steps a loaded match scene frame by frame, acts on it through the pause menu component
// or by clicking its buttons, and reads the outcome from the scene, the store and the recorded
// audio and haptics calls. The fixture loads the scene and runs one frame before each test. Some
// tests load it again to stand for a new launch or to get an unpaused twin to compare with. A
// click or a restart may need one more frame before its effect is checked, hence the many
// single-frame runs.
class PauseMenuTest : public MatchScene {
protected:
    void SetUp() override {
        // VibrationManager is reached through static calls, so it is reset before the load;
        // otherwise its state could carry over from the test before.
        VibrationManager::Reset();
        Load("scene.json", 3);
        Run(1);
    }
    // Looked up on every call, because a load or a restart leaves an earlier reference pointing
    // into the old scene.
    PauseMenu& menu() { return *scene->FindObjectOfType<PauseMenu>(); }
    GameObject& panel() { return *menu().pausePanel; }
    std::string Caption(const char* button) {
        return scene->Find(std::string("Canvas/Pause/") + button + "/Caption")
            ->GetComponent<UiText>()
            ->text;
    }
    // The assertion fails the test but returns only from this helper; the test body carries on
    // after it.
    void Click(const char* path) {
        std::string error;
        ASSERT_TRUE(ClickButton(*scene, path, &error)) << error;
    }
    /// The duel under way: started and fought for `frames` frames.
    void Duel(int frames) {
        UIManager::Instance().StartGame();
        Run(frames);
    }
};

// Fights 90 frames, idles 120 paused and fights 150 more, then compares the end with an unpaused
// run. Digest and clock must match exactly, so even one step leaking through the pause fails it.
TEST_F(PauseMenuTest, APauseHoldsTheDuelWhereItStandsAndResumingPlaysTheSameMatch) {
    Duel(90);
    const float at = scene->clock().time();
    const std::string pose = SceneDigest(*scene);
    menu().Pause();
    EXPECT_TRUE(panel().activeSelf());
    Run(120);
    EXPECT_EQ(scene->clock().time(), at) << "no game time passes";
    EXPECT_EQ(SceneDigest(*scene), pose) << "no body moves";
    Click("Canvas/Pause/Resume");
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_FALSE(scene->paused());
    Run(150);
    const std::string paused = SceneDigest(*scene);
    const float pausedEnd = scene->clock().time();

    // The same seed without a pause: the enemy's routines, the physics and
    // the clock all come out where the paused match did.
    VibrationManager::Reset();
    Load("scene.json", 3);
    Run(1);
    // 240 frames: the 120 spent paused are left out, as they must count for nothing.
    Duel(90 + 150);
    EXPECT_EQ(scene->clock().time(), pausedEnd);
    EXPECT_EQ(SceneDigest(*scene), paused);
}

TEST_F(PauseMenuTest, WhilePausedOnlyThePanelTakesClicksAndBackTogglesIt) {
    // Puts the start button up without a drawn stroke, so that the refused click below can only be
    // due to the pause.
    UIManager::Instance().ShowStartButton();
    menu().Back();
    ASSERT_TRUE(scene->paused());
    std::string error;
    EXPECT_FALSE(ClickButton(*scene, "Canvas/Menu/StartButton", &error));
    EXPECT_THAT(error, HasSubstr("while the game is paused"));
    // Gives a click that slipped through a few frames to show its effect.
    Run(5);
    EXPECT_TRUE(UIManager::Instance().menuPanel->activeSelf()) << "the match has not started";
    menu().Pause();  // focus lost again while paused: still paused
    EXPECT_TRUE(scene->paused());
    // One Back undoes both pauses: they are not counted, so a repeated Pause needs no second
    // Resume.
    menu().Back();
    EXPECT_FALSE(scene->paused());
    EXPECT_FALSE(panel().activeSelf());
    Click("Canvas/Menu/StartButton");
    EXPECT_TRUE(UIManager::Instance().playPanel->activeSelf());
}

TEST_F(PauseMenuTest, AStrokeLetGoWhilePausedEndsOnResume) {
    Input& pointer = scene->input();
    pointer.Press({462, 360});  // on the hilt
    // Seven moves, from x 480 to 600 in steps of 20, with a frame before each so that the stroke
    // is sampled point by point.
    for (float x = 480; x <= 600; x += 20) {
        Run(1);
        pointer.Move({x, 360});
    }
    Run(1);
    menu().Pause();
    pointer.Release();
    Run(3);
    // The start button appears once a stroke has ended, so its absence shows the release has not
    // been acted on during the paused frames.
    EXPECT_FALSE(UIManager::Instance().startButton->activeSelf());
    menu().Resume();
    Run(1);
    EXPECT_TRUE(UIManager::Instance().startButton->activeSelf()) << "the stroke ended";
}

// A drag steers by its distance from where it began. The pointer goes down at 1000 while paused
// and is still held on resume, so 1000 must become the new origin.
TEST_F(PauseMenuTest, APressHeldAsThePanelClosesSteersFromWhereItIs) {
    Duel(30);
    Input& pointer = scene->input();
    pointer.Press({300, 200});
    Run(1);
    pointer.Move({1000, 200});
    Run(1);
    ASSERT_EQ(PlayerController::Instance().direction(), 1.0f) << "full speed to the right";
    pointer.Release();
    Run(1);
    menu().Pause();
    pointer.Press({1000, 200});  // on the panel, which takes it
    Run(1);
    menu().Resume();
    Run(1);
    EXPECT_EQ(PlayerController::Instance().direction(), 0.0f) << "the drag starts here";
    // Moves 256 pixels left, to 744. Measured from the old press at 300 that would still be to the
    // right, so a negative direction proves the origin was renewed.
    pointer.Move({1000 - 0.2f * 1280, 200});
    Run(1);
    EXPECT_LT(PlayerController::Instance().direction(), 0.0f);
}

TEST_F(PauseMenuTest, TheSwitchesAreStoredKeptAndObeyed) {
    struct Switch {
        const char* button;
        const char* caption;  // without ": ON" or ": OFF"
        const char* key;
    };
    const Switch switches[] = {{"Sound", "SOUND", kSoundSetting},
                               {"Vibration", "VIBRATION", kVibrationSetting},
                               {"Shake", "SHAKE", CameraShake::kSettingKey}};
    auto expectCaptions = [&](const char* state) {
        for (const Switch& s : switches)
            EXPECT_EQ(Caption(s.button), std::string(s.caption) + ": " + state);
    };
    auto clickAll = [&] {
        for (const Switch& s : switches)
            Click((std::string("Canvas/Pause/") + s.button).c_str());
    };
    // What each switch governs: a sound, a vibration and a kill's shake.
    auto fire = [&] {
        // Cleared so that only calls made in this round count.
        audio.calls.clear();
        haptics.calls.clear();
        GameManager::Instance().gameObject().GetComponent<AudioSource>()->Play();
        VibrationManager::Vibrate(HapticType::HeavyImpact, true);
        CameraShake::Hit(*scene, 0, true);
        const CameraShake& shake =
            *GameManager::Instance().cam->gameObject().GetComponent<CameraShake>();
        // The order is sound, vibration, shake; the expected vectors below rely on it.
        return std::vector<bool>{!audio.calls.empty(), !haptics.calls.empty(),
                                 shake.trauma() > 0.0f};
    };
    // Nothing has been stored yet, so the captions show the defaults.
    menu().Pause();
    expectCaptions("ON");
    clickAll();
    expectCaptions("OFF");

    // The next launch on the same folder: off, and obeyed as off.
    Load("scene.json", 3);
    Run(1);
    menu().Pause();
    expectCaptions("OFF");
    EXPECT_EQ(fire(), std::vector<bool>({false, false, false}));

    clickAll();
    expectCaptions("ON");
    EXPECT_EQ(fire(), std::vector<bool>({true, true, true}));
    // Reads the file itself rather than the store, to prove the switches reached the disk.
    const auto saved = nlohmann::json::parse(ReadFile(data.path() / "settings.json"));
    for (const Switch& s : switches)
        EXPECT_EQ(saved[s.key], 1) << s.key;
}

// Holding and stopping are told apart: pause and resume only hold and release, leaving the stop
// count at 0. Switching sound off makes it 1, switching it on adds nothing, and the restart makes
// it 2.
TEST_F(PauseMenuTest, SoundsHoldWhilePausedAndEndWhenSoundGoesOffOrTheMatchIsLeft) {
    menu().Pause();
    EXPECT_TRUE(audio.held);
    menu().Resume();
    EXPECT_FALSE(audio.held) << "resumed, they play on from where they stood";
    EXPECT_EQ(audio.stops, 0);

    menu().Pause();
    Click("Canvas/Pause/Sound");
    EXPECT_EQ(audio.stops, 1) << "off means silence now";
    Click("Canvas/Pause/Sound");
    EXPECT_EQ(audio.stops, 1);

    Click("Canvas/Pause/Restart");
    Run(1);
    EXPECT_EQ(audio.stops, 2) << "the held sounds of the match left";
    EXPECT_FALSE(audio.held);
}

// The warning it gives is checked with the store (SettingsTest).
TEST_F(PauseMenuTest, AnOddSwitchValueReadsAsOnAndKeepsTheProgress) {
    // Written before the load so that the new launch reads it. None of the three switch values is
    // the 0 or 1 the game itself writes.
    const auto file = data.Write(
        "settings.json", R"({"Level": 1, "Sound": "off", "Vibration": 7, "CameraShake": -1})");
    Load("scene.json", 3);
    Run(1);
    menu().Pause();
    VibrationManager::Vibrate(HapticType::HeavyImpact, true);
    EXPECT_EQ(Caption("Sound"), "SOUND: ON");
    EXPECT_EQ(Caption("Vibration"), "VIBRATION: ON");
    EXPECT_EQ(Caption("Shake"), "SHAKE: ON");
    EXPECT_EQ(haptics.calls.size(), 1u) << "the default, on, stands";
    CameraShake::Hit(*scene, 0, true);
    EXPECT_GT(GameManager::Instance().cam->gameObject().GetComponent<CameraShake>()->trauma(),
              0.0f);

    // The switch reads as on, so one click turns it off and stores 0; the other keys must survive
    // that save.
    Click("Canvas/Pause/Sound");
    const auto saved = nlohmann::json::parse(ReadFile(file));
    EXPECT_EQ(saved["Sound"], 0) << "changed in the game, the switch is whole again";
    EXPECT_EQ(saved["Vibration"], 7) << "left as it was until it is changed";
    EXPECT_EQ(saved["CameraShake"], -1);
    EXPECT_EQ(saved["Level"], 1);
}

TEST_F(PauseMenuTest, RestartPlaysThisLevelAgainUnpaused) {
    store->SetInt("Level", 1);
    // Win starts at 1 so that the 0 expected at the end shows it was cleared, not merely never
    // set.
    store->SetInt("Win", 1);
    Load("scene.json", 3);
    Run(1);
    Duel(30);
    menu().Pause();
    Click("Canvas/Pause/Restart");
    Run(1);
    // The first load counts as one and the restart as the second.
    EXPECT_EQ(scene->loadCount(), 2);
    EXPECT_FALSE(scene->paused());
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(UIManager::Instance().menuPanel->activeSelf()) << "a new drawing phase";
    EXPECT_EQ(GameManager::Instance().level, 1);
    EXPECT_EQ(store->GetInt("Win", -1), 0);
}

TEST_F(PauseMenuTest, AfterAWinRestartIsNotOfferedAndMovesNoProgress) {
    store->SetInt("Level", 1);
    Load("scene.json", 3);
    Run(1);
    Duel(30);
    GameManager::Instance().GameOver(true);
    Run(1);
    ASSERT_EQ(store->GetInt("Level", -1), 2) << "the win stored the next level";
    menu().Pause();
    EXPECT_FALSE(scene->Find("Canvas/Pause/Restart")->activeSelf());
    // Called directly, past the hidden button: the method itself has to refuse.
    menu().Restart();
    Run(1);
    EXPECT_EQ(scene->loadCount(), 1) << "no reload into the next level";
    EXPECT_EQ(store->GetInt("Level", -1), 2);
    EXPECT_EQ(store->GetInt("Win", -1), 1);
}

// The bottom row holds QUIT where the game can end itself, else SAVE REPLAY
// where the front end hands replays over (a page), else nothing.
TEST_F(PauseMenuTest, QuitOrSaveReplayIsOfferedAndTakenOnlyWhereTheFrontEndCan) {
    auto bottom = [&](const std::string& path) {
        const UiElement& e = *scene->Find(path)->GetComponent<UiElement>();
        // The lower edge, with y growing upwards: a centre at 300 and a height of 80 give 260.
        return e.screenCenter().y - e.screenSize().y * 0.5f;
    };
    struct Case {
        bool canQuit, canSaveReplay;
        const char* lastButton;
    };
    const Case cases[] = {{true, false, "Quit"},
                          {true, true, "Quit"},
                          {false, true, "SaveReplay"},
                          {false, false, "Shake"}};
    std::vector<float> margins;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastButton);
        // A fresh scene for each case, so that no quit request or card size is inherited from the
        // one before.
        Load("scene.json", 3);
        Run(1);
        menu().canQuit = c.canQuit;
        menu().canSaveReplay = c.canSaveReplay;
        // Opened twice so that a card adjustment which adds up with each opening would show in the
        // margin.
        menu().Pause();
        menu().Resume();
        menu().Pause();
        Run(1);
        // Quit takes precedence: with both flags set, only QUIT is shown.
        const bool replayShown = c.canSaveReplay && !c.canQuit;
        EXPECT_EQ(scene->Find("Canvas/Pause/Quit")->activeSelf(), c.canQuit);
        EXPECT_EQ(scene->Find("Canvas/Pause/SaveReplay")->activeSelf(), replayShown);
        margins.push_back(bottom(std::string("Canvas/Pause/") + c.lastButton) -
                          bottom("Canvas/Pause/Card"));
        menu().Quit();
        EXPECT_EQ(menu().quitAsked(), c.canQuit);
        // A hidden button cannot be clicked, so there the method is called directly and must leave
        // no request behind.
        if (replayShown)
            Click("Canvas/Pause/SaveReplay");
        else
            menu().SaveReplay();
        // Taking the request also clears it, which is why the second call returns false.
        EXPECT_EQ(menu().TakeReplayRequest(), replayShown);
        EXPECT_FALSE(menu().TakeReplayRequest()) << "one request per choice";
    }
    EXPECT_GT(margins[0], 0.0f);
    for (float margin : margins)
        EXPECT_FLOAT_EQ(margin, margins[0]) << "the card ends below the last button either way";
}

}  // namespace
}  // namespace ink::test
