// The pause panel: the game's time stands still while it is up, and it
// offers to resume, to play this level again, to turn sound, vibration and
// the camera's shake on or off, and to quit.
#pragma once

#include <utility>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace ink {

/// Opened by Escape, a phone's back gesture or the game losing focus (the
/// front ends feed those as keys, see InputEvent.h); its buttons call the
/// operations below. The pause belongs to the scene load: a reload ends it.
class PauseMenu : public Component {
public:
    Ref<GameObject> pausePanel;
    /// Captions that say whether sound, vibration and the shake are on.
    Ref<UiText> soundCaption;
    Ref<UiText> vibrationCaption;
    Ref<UiText> shakeCaption;
    /// Shown only where the game can end itself (not in a browser page).
    Ref<GameObject> quitButton;
    bool canQuit = true;
    /// SAVE REPLAY, in QUIT's place: shown only where the front end hands the
    /// session's replay over as a file (a browser page). Optional.
    Ref<GameObject> replayButton;
    bool canSaveReplay = false;
    /// RESTART LEVEL: hidden once the match has ended, when the stored level
    /// may already be the next one. Optional.
    Ref<GameObject> restartButton;
    /// The panel behind the buttons: it is fitted around the title and the
    /// buttons shown, `cardMargin` pixels (at 1280 x 720) beyond them.
    Ref<UiPanel> card;
    float cardMargin = 30.0f;
    /// The on-screen pause button: hidden while the panel is up. Optional.
    Ref<GameObject> pauseButton;

    /// Shows the panel and stops the game's time; does nothing while shown.
    void Pause();
    /// Hides the panel and lets the game's time run on.
    void Resume();
    /// Escape or back: pauses, or resumes when the panel is up.
    void Back();
    /// This level again, as a new match: the level is kept, the scene reloads.
    /// Not once the match has ended: a win has stored the next level then.
    void Restart();
    void ToggleSound();
    void ToggleVibration();
    void ToggleShake();
    /// Asks the front end to end the game; ignored where it cannot quit.
    void Quit();
    /// Asks the front end for the session's replay as a file; ignored where
    /// it cannot hand one over.
    void SaveReplay();
    /// Whether SAVE REPLAY was chosen since the last call.
    bool TakeReplayRequest() { return std::exchange(replayAsked_, false); }

    bool paused() const;
    bool quitAsked() const { return quitAsked_; }
    /// SAVE REPLAY takes QUIT's row, so it is offered only where QUIT is not.
    bool replayOffered() const { return canSaveReplay && !canQuit; }

    bool RunsWhilePaused() const override { return true; }
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;
    /// The buttons' places follow the screen's shape: so does the card.
    void OnFrame() override;

private:
    void ShowSwitches();
    void FitCard();

    bool quitAsked_ = false;
    bool replayAsked_ = false;
    bool matchOver_ = false;
};

}  // namespace ink
