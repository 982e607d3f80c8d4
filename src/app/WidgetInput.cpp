/*
 * Turns presses, releases and typing into clicks and text on interface widgets, in two steps
 * around each frame. BeforeFrame remembers the button and field under a pending press; AfterFrame
 * completes the click on release and passes typing to the focused field through Type. The two
 * share the pressed button and the focused field, and the keyboard is told whenever the focus
 * changes.
 */
#include "app/WidgetInput.h"

#include <string>
#include <utility>

#include "app/ReplayRecorder.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ink {

namespace {

/// The element of type T at `p` that is drawn on top of the others there.
template <class T>
T* Hit(Scene& scene, glm::vec2 p) {
    T* found = nullptr;
    // A later element replaces the current one unless it is drawn under it, so the search order
    // decides only between elements that neither lies under.
    for (T* e : scene.FindObjectsOfType<T>())
        if (e->Contains(p) && (!found || !UiDrawnUnder(*e, *found)))
            found = e;
    return found;
}

/// `text` without its last UTF-8 character.
std::string WithoutLastCharacter(std::string text) {
    // The text must not be empty, or the size would wrap round. Continuation bytes have the form
    // 10xxxxxx and are stepped over: for "a" followed by the bytes C3 A9, cut moves from 2 to 1
    // and "a" remains.
    std::size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.erase(cut);
    return text;
}

}  // namespace

void WidgetInput::BeforeFrame(Scene& scene, TextKeyboard& keyboard) {
    const Input& in = scene.input();
    if (!in.pointerDownPending())
        return;
    const glm::vec2 p = in.nextPointerPosition();
    pressed_ = Hit<UiButton>(scene, p);
    // The pause panel covers the name field; a tap there only closes the keyboard.
    UiTextField* field = scene.paused() ? nullptr : Hit<UiTextField>(scene, p);
    if (field != focused_.get()) {
        focused_ = field;
        keyboard.Focus(field);
    }
}

void WidgetInput::AfterFrame(Scene& scene, TextKeyboard& keyboard, const Typing& typing,
                             ReplayRecorder* recorder) {
    const Input& in = scene.input();
    if (in.GetPointerUp()) {
        UiButton* button = pressed_.get();
        if (button && button == Hit<UiButton>(scene, in.pointerPosition()) && button->Click() &&
            recorder)
            recorder->RecordAfterFrame(
                {.kind = InputEvent::Kind::Click, .target = button->gameObject().Path()});
        pressed_ = nullptr;
    }
    // Checked after the click and before the typing, so if that click paused the scene, this
    // frame's typing no longer reaches the covered field.
    if (scene.paused() && focused_) {
        focused_ = nullptr;
        keyboard.Focus(nullptr);
    }
    if (UiTextField* field = focused_.get())
        Type(*field, keyboard, typing, recorder);
}

void WidgetInput::Type(UiTextField& field, TextKeyboard& keyboard, const Typing& typing,
                       ReplayRecorder* recorder) {
    // Each change is recorded as the full new text, not as a keystroke.
    auto setText = [&](std::string text) {
        field.SetText(text);
        if (recorder)
            recorder->RecordAfterFrame({.kind = InputEvent::Kind::Type,
                                        .target = field.gameObject().Path(),
                                        .text = std::move(text)});
    };
    if (typing.text && *typing.text != field.text)
        setText(*typing.text);
    // The field's text is read afresh each round, so surplus backspaces stop at an empty field.
    for (int i = 0; i < typing.backspaces && !field.text.empty(); ++i)
        setText(WithoutLastCharacter(field.text));
    for (char c : typing.typed) {
        // A maxLength of 0 sets no limit. With a limit of 8 and 7 bytes present, typing "ab" adds
        // the "a" and drops the rest.
        if (field.maxLength > 0 && static_cast<int>(field.text.size()) >= field.maxLength)
            break;
        setText(field.text + c);
    }
    if (typing.enter) {
        focused_ = nullptr;
        keyboard.Focus(nullptr);
    }
}

}  // namespace ink
