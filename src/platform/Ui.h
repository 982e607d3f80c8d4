// Interface widgets. They are scene objects like any other, so showing and
// hiding is the active flag. An element's object position is its centre in
// screen pixels (from the bottom-left corner); its size is scaled by the
// object's scale. The window draws them with ImGui; headless they still hold
// their state, take scripted clicks and answer "is the pointer over one".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/FieldValues.h"
#include "platform/Types.h"

namespace ink {

class Scene;

/// Base of the widgets: a rectangle on the screen.
class UiElement : public Component {
public:
    glm::vec2 size{100.0f, 40.0f};        ///< pixels at scale 1
    Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< its fill, or its text's
    /// Whether the pointer over it counts as over the interface.
    bool blocksPointer = true;
    /// Drawn later (on top) with a higher order.
    int order = 0;

    /// Centre and full size on the screen, in pixels. A control a finger
    /// presses (a button, a text field) is never smaller than the screen's
    /// touch target in either direction: it grows about its centre.
    glm::vec2 screenCenter() const;
    /// Full width and height on the screen, in pixels (see screenCenter).
    glm::vec2 screenSize() const;
    /// Whether a finger presses it, so it keeps to the touch target's size.
    virtual bool pressable() const { return false; }
    /// Whether a screen point lies inside it.
    bool Contains(glm::vec2 screenPoint) const;

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);
};

/// A background panel.
class UiPanel : public UiElement {
public:
    float cornerRadius = 12.0f;  ///< pixels at scale 1
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);
};

/// Where a label's text sits across it.
enum class TextAlign { Left, Center, Right };
/// TextAlign's names in the asset files.
template <>
struct EnumNames<TextAlign> {
    static constexpr std::array<std::pair<std::string_view, TextAlign>, 3> values{
        {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}}};
};

/// A text label. Text wider than the label is cut with an ellipsis.
class UiText : public UiElement {
public:
    std::string text;                     ///< UTF-8
    float fontSize = 32.0f;               ///< pixels at scale 1
    TextAlign align = TextAlign::Center;  ///< across the label
    /// A plate drawn close behind the text, for text over the world, which
    /// can be any colour; none while its alpha is 0.
    Color backColor{0.0f, 0.0f, 0.0f, 0.0f};
    /// A label lets the pointer through.
    UiText() { blocksPointer = false; }
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);
};

/// An image filled from the left by a fraction that stays in [0, 1].
class UiFillImage : public UiElement {
public:
    Color backColor{0.0f, 0.0f, 0.0f, 0.5f};  ///< of the part not filled
    /// The filled fraction, in [0, 1].
    float fill() const { return fillAmount; }
    /// Stores `amount` clamped to [0, 1].
    void SetFill(float amount);
    /// A bar lets the pointer through.
    UiFillImage() { blocksPointer = false; }
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    friend struct UiFillImageFields;
    float fillAmount = 1.0f;

protected:
    void OnCreate() override { SetFill(fillAmount); }
};

/// A button that calls a named public operation ("UIManager.StartGame") on
/// the component that answers it (see CallOperation): on `target`, or
/// anywhere in the scene when it has none.
class UiButton : public UiElement {
public:
    OperationRef operation;    ///< what a click calls
    Ref<GameObject> target;    ///< whose component answers; empty: the scene's first
    bool interactable = true;  ///< false: drawn darker, takes no clicks
    /// Takes clicks while the scene is paused too (the pause panel's own
    /// buttons); any other button waits for the game to go on.
    bool whilePaused = false;
    float cornerRadius = 16.0f;  ///< pixels at scale 1

    /// Presses the button: calls its operation. False when it is hidden, not
    /// interactable, paused without `whilePaused` or finds nothing to call.
    bool Click();
    /// A finger presses it.
    bool pressable() const override { return true; }
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);
};

/// Where a caret motion of a text field goes.
enum class CaretMotion { Left, Right, Home, End };

/// One key of typing into a text field, as a keyboard gives them in order.
struct TextEdit {
    /// Which key: text typed, a removal, a caret motion or select-all.
    enum class Kind { Insert, Backspace, Delete, Move, SelectAll } kind = Kind::Insert;
    std::string typed;                        ///< UTF-8, for Insert
    CaretMotion motion = CaretMotion::Right;  ///< for Move
    bool extend = false;  ///< Move with Shift held: the selection follows the caret
};

/// A one-line text input. Every change of its text fires onValueChanged.
///
/// It keeps a caret and a selection for the player's editing: byte offsets
/// into `text` on character boundaries, the selection running between the
/// caret and its anchor. Typing replaces the selection, so a field that
/// selects everything when it is tapped takes a new name at the first key.
class UiTextField : public UiElement {
public:
    std::string text;                   ///< UTF-8
    std::string placeholder;            ///< shown greyed while the text is empty
    int maxLength = 17;                 ///< the longest text in bytes; 0: no limit
    float fontSize = 28.0f;             ///< pixels at scale 1
    Event<std::string> onValueChanged;  ///< given the new text

    /// Changes the text (cut to maxLength) and fires onValueChanged when it
    /// differs, as an edit by the player does. The caret goes to the end.
    void SetText(std::string value);

    /// The caret's byte offset into `text`.
    std::size_t caret() const { return std::min(caret_, text.size()); }
    /// Where the selection begins, a byte offset.
    std::size_t selectionStart() const { return std::min(caret(), anchor()); }
    /// Where the selection ends (one past it), a byte offset.
    std::size_t selectionEnd() const { return std::max(caret(), anchor()); }
    /// Whether any text is selected.
    bool hasSelection() const { return caret() != anchor(); }

    /// Selects the whole text, the caret at its end.
    void SelectAll();
    /// Moves the caret; with `extend` the selection grows or shrinks with it,
    /// without it a selection collapses (Left and Right to its own ends).
    void MoveCaret(CaretMotion motion, bool extend);
    /// Puts `typed` (UTF-8) in place of the selection, as much of it as
    /// maxLength leaves room for, whole characters only. These three return
    /// whether the text changed.
    bool Insert(std::string_view typed);
    /// Removes the selection, or else the character before the caret.
    bool Backspace();
    /// Removes the selection, or else the character after the caret.
    bool DeleteForward();
    /// One key: one of the above; whether the text changed.
    bool Edit(const TextEdit& edit);
    /// A finger presses it.
    bool pressable() const override { return true; }

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    std::size_t anchor() const { return std::min(anchor_, text.size()); }
    /// Replaces the selection with `with` and puts the caret after it.
    bool ReplaceSelection(std::string_view with);

    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
};

/// Places a top-level interface object from the screen size: at `anchor`
/// (0 to 1 of the screen's safe area, from its bottom-left) plus `offset`
/// pixels at 1280 x 720; its scale is the screen's interface scale, so everything below
/// it grows and shrinks with the screen. On an upright screen (taller than
/// wide) `uprightAnchor` and `uprightOffset` take their place where given,
/// the offset in pixels at 720 x 1280.
class UiAnchor : public Component {
public:
    glm::vec2 anchor{0.5f, 0.5f};            ///< 0 to 1 of the safe area, from its bottom-left
    glm::vec2 offset{0.0f, 0.0f};            ///< pixels at 1280 x 720
    std::optional<glm::vec2> uprightAnchor;  ///< `anchor` on an upright screen
    std::optional<glm::vec2> uprightOffset;  ///< `offset` on one, pixels at 720 x 1280
    /// Puts the object in place now (also done every frame).
    void Place();
    /// Placed while paused too, so the pause panel fits a resized screen.
    bool RunsWhilePaused() const override { return true; }
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override { Place(); }
    void OnFrame() override { Place(); }
};

/// Measures a piece of text in pixels, as the font in use draws it.
using TextWidth = std::function<float(std::string_view)>;

/// The ellipsis that marks text cut to fit.
inline constexpr std::string_view kEllipsis = "\u2026";

/// `text` itself when it is at most `width` wide; else its longest start of
/// whole characters that fits with an ellipsis after it, and the ellipsis
/// (only the ellipsis when nothing else fits).
std::string FitText(std::string_view text, float width, const TextWidth& widthOf);

/// The same from the other end, for a field being typed into, whose end is
/// where the caret is: an ellipsis and the longest end of `text` that fits.
/// `cut` says how many bytes of `text` the ellipsis stands for.
std::string FitTextEnd(std::string_view text, float width, const TextWidth& widthOf,
                       std::size_t* cut);

/// Whether `a` is drawn under `b`: a lower order, or the same order and
/// higher in the object tree. Elements equal in both are drawn in creation
/// order, the later on top.
bool UiDrawnUnder(const UiElement& a, const UiElement& b);

/// Whether a screen point lies over an active interface element that blocks
/// the pointer.
bool PointerOverUi(const Scene& scene, glm::vec2 screenPoint);

/// Calls `operation` with `arg` on the first component of its type: on
/// `target` in the order of its components when there is a target, else in
/// `scene` on an active object in creation order, the orders GetComponent and
/// FindObjectOfType search in. Buttons, scene-data listeners and sessions
/// all call through here, so one name reaches the same component from each.
/// False when no component answers.
bool CallOperation(const OperationRef& operation, bool arg, GameObject* target, const Scene* scene);

/// Clicks the button at an object path; false with `error` set when there is none.
bool ClickButton(Scene& scene, std::string_view path, std::string* error);

}  // namespace ink
