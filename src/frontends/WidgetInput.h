// The pointer and keyboard on the interface widgets, for every front end with
// a screen: a button is clicked when a press that began on it, while it was
// shown, is let go on it; a press on a text field gives it the keyboard until
// Enter or a press elsewhere, with its whole text selected, so that typing
// replaces it. What a press landed on is decided before its
// frame runs, so a button that the same frame brings up (START, when the
// release of a quick tap ends the stroke) takes no click from it. What a click
// or typing does to the scene goes into the replay as following the frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/Ui.h"

namespace ink {

class ReplayRecorder;
class Scene;

/// The keyboard a front end offers a focused text field.
class TextKeyboard {
public:
    virtual ~TextKeyboard() = default;
    /// Opens the keyboard on `field`, or closes it when `field` is nullptr.
    virtual void Focus(const UiTextField* field) = 0;
};

/// What the player typed in one frame: keys on the field's own text, or the
/// whole new text where the keyboard edits a copy of its own (a phone's).
struct Typing {
    std::vector<TextEdit> edits;
    std::optional<std::string> text;
    bool enter = false;
};

class WidgetInput {
public:
    /// Before the frame: what a pending press lands on.
    void BeforeFrame(Scene& scene, TextKeyboard& keyboard);
    /// After the frame: the click of a release, and the frame's typing.
    void AfterFrame(Scene& scene, TextKeyboard& keyboard, const Typing& typing,
                    ReplayRecorder* recorder);
    const UiTextField* focused() const { return focused_.get(); }

private:
    void Type(UiTextField& field, TextKeyboard& keyboard, const Typing& typing,
              ReplayRecorder* recorder);

    Ref<UiButton> pressed_;
    Ref<UiTextField> focused_;
};

}  // namespace ink
