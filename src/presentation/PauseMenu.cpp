/*
 * Opens and closes a panel over the stopped scene, and keeps its captions, optional buttons and
 * backing card in step with the settings and the screen. The pause itself is held by the scene:
 * paused() reads it, Pause and Resume set it, and Back chooses between the two. Each toggle writes
 * to the settings store first and then rewrites the captions from it. Quit and SaveReplay only
 * raise flags, which the owner of the game loop has to collect through quitAsked() and
 * TakeReplayRequest().
 */
#include "presentation/PauseMenu.h"

#include <glm/common.hpp>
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
        .Add("cardMargin", &PauseMenu::cardMargin)
        .Add("pauseButton", &PauseMenu::pauseButton)
        .Operation("Pause", &PauseMenu::Pause)
        .Operation("Resume", &PauseMenu::Resume)
        .Operation("Back", &PauseMenu::Back)
        .Operation("Restart", &PauseMenu::Restart)
        .Operation("ToggleSound", &PauseMenu::ToggleSound)
        .Operation("ToggleVibration", &PauseMenu::ToggleVibration)
        .Operation("ToggleShake", &PauseMenu::ToggleShake)
        .Operation("Quit", &PauseMenu::Quit)
        .Operation("SaveReplay", &PauseMenu::SaveReplay);
    // The panel is the one reference used without a null test; the captions, buttons and card may
    // be left unset.
    t.Check<PauseMenu>([](const PauseMenu& m, LoadContext& ctx) {
        if (!m.pausePanel)
            ctx.Fail("field \"pausePanel\": the pause menu needs its panel");
    });
}

void PauseMenu::OnCreate() {
    ShowSwitches();
    // Nothing here clears matchOver_ again. Pause uses it to hide the restart button, and Restart
    // tests it too, in case it is called another way.
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool) { matchOver_ = true; });
}

bool PauseMenu::paused() const {
    return scene().paused();
}

// The order matters: FitCard measures only active children and returns early while the panel is
// inactive, so the buttons are settled and the panel shown before it runs.
void PauseMenu::Pause() {
    if (paused())
        return;
    ShowSwitches();
    if (quitButton)
        quitButton->SetActive(canQuit);
    // At most one of the two buttons shows: with canQuit true it is QUIT, with canQuit false and
    // canSaveReplay true it is SAVE REPLAY, and with both false neither.
    if (replayButton)
        replayButton->SetActive(replayOffered());
    if (restartButton)
        restartButton->SetActive(!matchOver_);
    if (pauseButton)
        pauseButton->SetActive(false);
    pausePanel->SetActive(true);
    FitCard();
    scene().SetPaused(true);
}

void PauseMenu::Resume() {
    pausePanel->SetActive(false);
    if (pauseButton)
        pauseButton->SetActive(true);
    scene().SetPaused(false);
}

void PauseMenu::OnFrame() {
    // Reached during a pause only because RunsWhilePaused() returns true.
    if (paused())
        FitCard();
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
    // A switch that was never stored counts as on, so the first press turns it off. ShowSwitches
    // must use the same default, or caption and setting would disagree.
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
    // Keeps an earlier request, and nothing here takes it back.
    quitAsked_ = quitAsked_ || canQuit;
}

void PauseMenu::SaveReplay() {
    // Several presses before the next TakeReplayRequest() count as one request.
    replayAsked_ = replayAsked_ || replayOffered();
}

void PauseMenu::FitCard() {
    UiPanel* panel = card.get();
    if (!panel || !pausePanel->activeInHierarchy())
        return;
    // Starts inside out, so the first element sets both corners. If none counts, low stays above
    // high and the card is left as it was.
    glm::vec2 low(1e9f), high(-1e9f);
    for (GameObject* child : pausePanel->children()) {
        // Placed first: they may have been placed before their panel was.
        if (auto* anchor = child->GetComponent<UiAnchor>(); anchor && child->activeSelf())
            anchor->Place();
        auto* e = child->GetComponent<UiElement>();
        // Panels are skipped so that the card is not measured itself; otherwise it would grow by
        // the margin on each call.
        if (!e || !child->activeSelf() || dynamic_cast<UiPanel*>(e))
            continue;
        const glm::vec2 half = e->screenSize() * 0.5f;
        low = glm::min(low, e->screenCenter() - half);
        high = glm::max(high, e->screenCenter() + half);
    }
    if (low.x > high.x)
        return;
    // The margin is scaled to the real screen: at a uiScale of 1.5, 30 becomes 45 pixels.
    const glm::vec2 margin(cardMargin * scene().input().uiScale());
    GameObject& o = panel->gameObject();
    const glm::vec2 scale = glm::abs(glm::vec2(o.lossyScale()));
    const glm::vec2 centre = (low + high) * 0.5f;
    o.SetPosition(glm::vec3(centre, o.position().z));
    // The bounds are in screen pixels while size is multiplied by the object's scale, hence the
    // division. A 400 by 600 box with a margin of 30 and a scale of 2 gives 230 by 330. A zero
    // scale would divide by zero, so the old size stays.
    if (scale.x > 0.0f && scale.y > 0.0f)
        panel->size = (high - low + 2.0f * margin) / scale;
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
