// The window's pointer and keyboard on the interface widgets: a button is
// clicked when a press that began on it, while it was shown, is let go on
// it; a press on a text field gives it the keyboard until Enter or a press
// elsewhere. What a press landed on is decided before its frame runs, so a
// button that the same frame brings up (START, when the release of a quick
// tap ends the stroke) takes no click from it. What a click or typing does
// to the scene goes into the replay as following the frame.
#pragma once

#include <glm/vec2.hpp>

#include "platform/Ref.h"
#include "platform/Ui.h"
#include "platform/sdl/SdlWindow.h"

namespace ink {

class ReplayRecorder;
class Scene;

class WidgetInput {
public:
    /// Before the frame: what a pending press lands on.
    void BeforeFrame(Scene& scene, SdlWindow& window);
    /// After the frame: the click of a release, and the typing of `events`.
    void AfterFrame(Scene& scene, SdlWindow& window, const SdlWindow::Events& events,
                    ReplayRecorder* recorder);
    const UiTextField* focused() const { return focused_.get(); }

private:
    void Type(UiTextField& field, SdlWindow& window, const SdlWindow::Events& events,
              ReplayRecorder* recorder);

    Ref<UiButton> pressed_;
    Ref<UiTextField> focused_;
};

}  // namespace ink
