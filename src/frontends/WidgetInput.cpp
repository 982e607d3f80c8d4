/*
 * Turns a frame's pointer and typing into button clicks and text field changes, in two halves
 * around the scene's frame. The first half remembers the button and field under a pending press;
 * the second reads them back once the frame has run. Changes that took effect go to the recorder,
 * if there is one.
 */
#include "frontends/WidgetInput.h"

#include <string>
#include <utility>

#include "inputfiles/ReplayRecorder.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ink {

namespace {

/// The element of type T at `p` that is drawn on top of the others there.
template <class T>
T* Hit(Scene& scene, glm::vec2 p) {
    T* found = nullptr;
    // With neither of two hits drawn under the other, the later one wins.
    for (T* e : scene.FindObjectsOfType<T>())
        if (e->Contains(p) && (!found || !UiDrawnUnder(*e, *found)))
            found = e;
    return found;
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
    // A press on the field already focused changes nothing, so its text is not selected again.
    if (field != focused_.get()) {
        focused_ = field;
        if (field)
            field->SelectAll();
        keyboard.Focus(field);
    }
}

void WidgetInput::AfterFrame(Scene& scene, TextKeyboard& keyboard, const Typing& typing,
                             ReplayRecorder* recorder) {
    const Input& in = scene.input();
    if (in.GetPointerUp()) {
        UiButton* button = pressed_.get();
        // Click() comes before the recorder test, so a button works unrecorded too, and a click it
        // turns down leaves no event.
        if (button && button == Hit<UiButton>(scene, in.pointerPosition()) && button->Click() &&
            recorder)
            recorder->RecordAfterFrame(
                {.kind = InputEvent::Kind::Click, .target = button->gameObject().Path()});
        pressed_ = nullptr;
    }
    // Checked before typing, so a frame that ends paused drops its keys.
    if (scene.paused() && focused_) {
        focused_ = nullptr;
        keyboard.Focus(nullptr);
    }
    if (UiTextField* field = focused_.get())
        Type(*field, keyboard, typing, recorder);
}

void WidgetInput::Type(UiTextField& field, TextKeyboard& keyboard, const Typing& typing,
                       ReplayRecorder* recorder) {
    auto record = [&] {
        // Each event holds the whole text after the change, not the edit.
        if (recorder)
            recorder->RecordAfterFrame({.kind = InputEvent::Kind::Type,
                                        .target = field.gameObject().Path(),
                                        .text = field.text});
    };
    if (typing.text && *typing.text != field.text) {
        field.SetText(*typing.text);
        record();
    }
    for (const TextEdit& edit : typing.edits)
        if (field.Edit(edit))
            record();
    // Last, so text arriving together with Enter still reaches the field.
    if (typing.enter) {
        focused_ = nullptr;
        keyboard.Focus(nullptr);
    }
}

}  // namespace ink
