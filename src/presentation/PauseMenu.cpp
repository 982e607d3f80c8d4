#include "presentation/PauseMenu.h"

#include <string>
#include <utility>

#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Audio.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "presentation/CameraShake.h"
#include "presentation/UIManager.h"

namespace ink {

namespace {

std::string SwitchText(const char* what, bool on) {
    return std::string(what) + (on ? ": ON" : ": OFF");
}

}  // namespace

void PauseMenu::DescribeFields(FieldTable<Component>& t) {
    t.Add("pausePanel", &PauseMenu::pausePanel)
        .Add("soundCaption", &PauseMenu::soundCaption)
        .Add("vibrationCaption", &PauseMenu::vibrationCaption)
        .Add("shakeCaption", &PauseMenu::shakeCaption)
        .Add("quitButton", &PauseMenu::quitButton)
        .Add("restartButton", &PauseMenu::restartButton)
        .Add("canQuit", &PauseMenu::canQuit)
        .Add("replayButton", &PauseMenu::replayButton)
        .Add("canSaveReplay", &PauseMenu::canSaveReplay)
        .Add("card", &PauseMenu::card)
        .Add("quitRow", &PauseMenu::quitRow)
        .Operation("Pause", &PauseMenu::Pause)
        .Operation("Resume", &PauseMenu::Resume)
        .Operation("Back", &PauseMenu::Back)
        .Operation("Restart", &PauseMenu::Restart)
        .Operation("ToggleSound", &PauseMenu::ToggleSound)
        .Operation("ToggleVibration", &PauseMenu::ToggleVibration)
        .Operation("ToggleShake", &PauseMenu::ToggleShake)
        .Operation("Quit", &PauseMenu::Quit)
        .Operation("SaveReplay", &PauseMenu::SaveReplay);
    t.Check<PauseMenu>([](const PauseMenu& m, LoadContext& ctx) {
        if (!m.pausePanel)
            ctx.Fail("field \"pausePanel\": the pause menu needs its panel");
    });
}

void PauseMenu::OnCreate() {
    ShowSwitches();
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool) { matchOver_ = true; });
}

bool PauseMenu::paused() const {
    return scene().paused();
}

void PauseMenu::Pause() {
    if (paused())
        return;
    ShowSwitches();
    if (quitButton)
        quitButton->SetActive(canQuit);
    if (replayButton)
        replayButton->SetActive(replayOffered());
    if (restartButton)
        restartButton->SetActive(!matchOver_);
    FitCard();
    pausePanel->SetActive(true);
    scene().SetPaused(true);
}

void PauseMenu::Resume() {
    pausePanel->SetActive(false);
    scene().SetPaused(false);
}

void PauseMenu::Back() {
    if (paused())
        Resume();
    else
        Pause();
}

void PauseMenu::Restart() {
    if (matchOver_)
        return;
    // The same way TRY AGAIN goes: the stored level stays, the win flag goes.
    // The reload at the end of the frame ends the pause.
    UIManager::Instance().Restart();
}

void PauseMenu::ToggleSound() {
    SettingsStore& store = scene().settings();
    const bool on = !store.GetSwitch(kSoundSetting, true);
    store.SetSwitch(kSoundSetting, on);
    // Silence is meant at once, not after the sounds already playing.
    if (!on)
        scene().audio().StopAll();
    ShowSwitches();
}

void PauseMenu::ToggleVibration() {
    SettingsStore& store = scene().settings();
    store.SetSwitch(kVibrationSetting, !store.GetSwitch(kVibrationSetting, true));
    ShowSwitches();
}

void PauseMenu::ToggleShake() {
    SettingsStore& store = scene().settings();
    store.SetSwitch(CameraShake::kSettingKey, !store.GetSwitch(CameraShake::kSettingKey, true));
    ShowSwitches();
}

void PauseMenu::Quit() {
    quitAsked_ = quitAsked_ || canQuit;
}

void PauseMenu::SaveReplay() {
    replayAsked_ = replayAsked_ || replayOffered();
}

void PauseMenu::FitCard() {
    UiPanel* panel = card.get();
    // The bottom row holds QUIT or, where there is no quitting, SAVE REPLAY.
    const bool wantShort = !canQuit && !(replayOffered() && replayButton) && quitButton;
    if (!panel || wantShort == cardShort_)
        return;
    const float change = wantShort ? -quitRow : quitRow;
    panel->size.y += change;
    GameObject& o = panel->gameObject();
    o.SetLocalPosition(o.localPosition() - glm::vec3(0.0f, change * 0.5f, 0.0f));
    cardShort_ = wantShort;
}

void PauseMenu::ShowSwitches() {
    const SettingsStore& store = scene().settings();
    if (soundCaption)
        soundCaption->text = SwitchText("SOUND", store.GetSwitch(kSoundSetting, true));
    if (vibrationCaption)
        vibrationCaption->text = SwitchText("VIBRATION", store.GetSwitch(kVibrationSetting, true));
    if (shakeCaption)
        shakeCaption->text = SwitchText("SHAKE", store.GetSwitch(CameraShake::kSettingKey, true));
}

}  // namespace ink
