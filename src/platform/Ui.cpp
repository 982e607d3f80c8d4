/*
 * Implements the interface widgets: their screen rectangles and hit tests, placement from the
 * screen size, cutting text to a width, caret editing, and the call from a named operation to a
 * component. A key enters a text field through Edit; insertions and removals meet in
 * ReplaceSelection, which hands the new string to SetText to store and announce. A scripted click
 * runs from ClickButton through UiButton::Click to CallOperation, where scene-event listeners join
 * the same path. Caret offsets are bytes, so the helpers that step over UTF-8 characters keep
 * edits from splitting one.
 */
#include "platform/Ui.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneEvent.h"

namespace ink {

// Registers the private fillAmount for loading. The value is not clamped here;
// UiFillImage::OnCreate passes it through SetFill, which does that.
struct UiFillImageFields {
    static void Add(FieldTable<Component>& t) { t.Add("fillAmount", &UiFillImage::fillAmount); }
};

void UiElement::DescribeFields(FieldTable<Component>& t) {
    t.Add("size", &UiElement::size)
        .Add("color", &UiElement::color)
        .Add("blocksPointer", &UiElement::blocksPointer)
        .Add("order", &UiElement::order);
}

glm::vec2 UiElement::screenCenter() const {
    return glm::vec2(gameObject().position());
}

glm::vec2 UiElement::screenSize() const {
    // The absolute value keeps the size positive when a negative scale mirrors the object.
    const glm::vec2 drawn = size * glm::abs(glm::vec2(gameObject().lossyScale()));
    if (!pressable())
        return drawn;
    // Each direction grows separately: a 100 x 40 button at scale 0.5 is drawn 50 x 20, and with a
    // touch target of 48 it measures 50 x 48.
    return glm::max(drawn, glm::vec2(scene().input().touchTarget()));
}

void UiAnchor::DescribeFields(FieldTable<Component>& t) {
    t.Add("anchor", &UiAnchor::anchor)
        .Add("offset", &UiAnchor::offset)
        .Add("uprightAnchor", &UiAnchor::uprightAnchor)
        .Add("uprightOffset", &UiAnchor::uprightOffset);
}

void UiAnchor::Place() {
    const Input& in = scene().input();
    // Kept as it was, so placing the object on the screen leaves its depth alone.
    const float z = gameObject().position().z;
    const float ui = in.uiScale();
    const bool upright = in.screenHeight() > in.screenWidth();
    // Each upright value replaces its own counterpart, so giving only uprightAnchor still uses the
    // ordinary offset. A square screen does not count as upright.
    const glm::vec2 at = upright && uprightAnchor ? *uprightAnchor : anchor;
    const glm::vec2 by = upright && uprightOffset ? *uprightOffset : offset;
    // With a safe area of 1920 x 1080 from (0, 0), interface scale 1.5, anchor (0.5, 1) and offset
    // (0, -40), the object lands at (960, 1020).
    gameObject().SetPosition(glm::vec3(in.safeMin() + at * in.safeSize() + by * ui, z));
    // The interface scale in the world, whatever the parents' scale is.
    const GameObject* parent = gameObject().parent();
    // Dividing by the parent's scale cancels it: under a parent at 2 with interface scale 1.5, the
    // local scale is 0.75. A parent scale of 0 cannot be divided by, so the interface scale is
    // used directly.
    const float up = parent ? std::abs(parent->lossyScale().x) : 1.0f;
    const float s = up > 0.0f ? ui / up : ui;
    gameObject().SetLocalScale({s, s, 1.0f});
}

bool UiElement::Contains(glm::vec2 p) const {
    // Measured from screenSize, so the area a touch target adds also counts as inside, as do the
    // edges.
    const glm::vec2 half = screenSize() * 0.5f;
    const glm::vec2 c = screenCenter();
    return p.x >= c.x - half.x && p.x <= c.x + half.x && p.y >= c.y - half.y && p.y <= c.y + half.y;
}

// DescribeFields is static, so the base's fields join the table through this explicit call; the
// other widgets do the same.
void UiPanel::DescribeFields(FieldTable<Component>& t) {
    UiElement::DescribeFields(t);
    t.Add("cornerRadius", &UiPanel::cornerRadius);
}

void UiText::DescribeFields(FieldTable<Component>& t) {
    UiElement::DescribeFields(t);
    t.Add("text", &UiText::text)
        .Add("fontSize", &UiText::fontSize)
        .Add("align", &UiText::align)
        .Add("backColor", &UiText::backColor);
}

void UiFillImage::SetFill(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void UiFillImage::DescribeFields(FieldTable<Component>& t) {
    UiElement::DescribeFields(t);
    t.Add("backColor", &UiFillImage::backColor);
    UiFillImageFields::Add(t);
}

bool UiButton::Click() {
    if (!interactable || !gameObject().activeInHierarchy() || (scene().paused() && !whilePaused))
        return false;
    GameObject* on = target.get();
    // The scene is passed only when there is no target, which keeps a button with a target from
    // reaching another object's component. A click has no value to give, so the argument is false.
    return CallOperation(operation, false, on, on ? nullptr : &scene());
}

void UiButton::DescribeFields(FieldTable<Component>& t) {
    UiElement::DescribeFields(t);
    t.Add("operation", &UiButton::operation)
        .Add("target", &UiButton::target)
        .Add("interactable", &UiButton::interactable)
        .Add("whilePaused", &UiButton::whilePaused)
        .Add("cornerRadius", &UiButton::cornerRadius);
}

namespace {

// In UTF-8 every byte after a character's first has the top bits 10: in "é" (C3 A9), A9 matches
// and C3 does not.
bool ContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back over continuation bytes to a first byte: in "aé", 3 bytes long, offset 3 goes to 1.
// Offset 0 stays 0.
std::size_t PreviousCharacter(const std::string& s, std::size_t at) {
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && ContinuationByte(s[at]))
        --at;
    return at;
}

std::size_t NextCharacter(const std::string& s, std::size_t at) {
    if (at >= s.size())
        return s.size();
    ++at;
    while (at < s.size() && ContinuationByte(s[at]))
        ++at;
    return at;
}

/// The longest start of `s` of at most `bytes` that ends on a character boundary.
std::string_view WholeCharacters(std::string_view s, std::size_t bytes) {
    if (s.size() <= bytes)
        return s;
    // s[bytes] is the first byte left out; if it continues a character, the cut would split that
    // character. "aé" limited to 2 bytes backs up to 1 and gives "a". The early return above
    // guarantees that this byte exists.
    while (bytes > 0 && ContinuationByte(s[bytes]))
        --bytes;
    return s.substr(0, bytes);
}

}  // namespace

std::string FitText(std::string_view text, float width, const TextWidth& widthOf) {
    if (widthOf(text) <= width)
        return std::string(text);
    const std::string whole(text);
    // The whole text is already known not to fit, so the search starts one character shorter.
    std::size_t end = PreviousCharacter(whole, whole.size());
    std::string shown;
    for (;; end = PreviousCharacter(whole, end)) {
        std::size_t keep = end;
        // Drops spaces before the ellipsis, so "Best score" cut after "Best " shows "Best…".
        while (keep > 0 && whole[keep - 1] == ' ')
            --keep;
        shown = whole.substr(0, keep);
        shown += kEllipsis;
        // An end of 0 stops the loop even when the ellipsis alone is too wide.
        if (end == 0 || widthOf(shown) <= width)
            return shown;
    }
}

std::string FitTextEnd(std::string_view text, float width, const TextWidth& widthOf,
                       std::size_t* cut) {
    *cut = 0;
    if (widthOf(text) <= width)
        return std::string(text);
    const std::string whole(text);
    std::size_t from = NextCharacter(whole, 0);
    // If no ending fits, `from` reaches the size, leaving the ellipsis alone and `cut` equal to
    // the whole length. Showing "…def" for "abcdef" gives a cut of 3.
    while (from < whole.size()) {
        std::string tried(kEllipsis);
        tried += whole.substr(from);
        if (widthOf(tried) <= width)
            break;
        from = NextCharacter(whole, from);
    }
    *cut = from;
    std::string shown(kEllipsis);
    shown += whole.substr(from);
    return shown;
}

void UiTextField::SetText(std::string value) {
    if (maxLength > 0 && value.size() > static_cast<std::size_t>(maxLength))
        value.resize(maxLength);
    // Set before the comparison, so storing the same text still moves the caret to the end and
    // drops the selection, without firing the event.
    caret_ = anchor_ = value.size();
    if (value == text)
        return;
    text = std::move(value);
    onValueChanged.Fire(text);
}

void UiTextField::SelectAll() {
    anchor_ = 0;
    caret_ = text.size();
}

void UiTextField::MoveCaret(CaretMotion motion, bool extend) {
    const std::size_t from = caret();
    std::size_t to = from;
    switch (motion) {
        case CaretMotion::Left:
            // Without `extend`, a selection collapses to its edge instead of stepping: with bytes
            // 1 to 3 of "hello" selected, Left goes to 1 and Right to 3.
            to = hasSelection() && !extend ? selectionStart() : PreviousCharacter(text, from);
            break;
        case CaretMotion::Right:
            to = hasSelection() && !extend ? selectionEnd() : NextCharacter(text, from);
            break;
        case CaretMotion::Home:
            to = 0;
            break;
        case CaretMotion::End:
            to = text.size();
            break;
    }
    // Leaving the anchor behind is what makes an extended move select text.
    if (!extend)
        anchor_ = to;
    caret_ = to;
}

bool UiTextField::ReplaceSelection(std::string_view with) {
    const std::size_t start = selectionStart(), end = selectionEnd();
    std::string edited = text.substr(0, start);
    edited += with;
    edited += text.substr(end);
    const std::size_t after = start + with.size();
    // Compared before SetText, which takes over the edited string.
    const bool changed = edited != text;
    // SetText puts the caret at the end; an edit leaves it after what it put in.
    SetText(std::move(edited));
    // Replacing bytes 1 to 3 of "hello" with "XY" gives "hXYlo" and caret 3. The minimum keeps the
    // caret in range if SetText cut the text or a listener shortened it.
    caret_ = anchor_ = std::min(after, text.size());
    return changed;
}

bool UiTextField::Insert(std::string_view typed) {
    std::size_t room = typed.size();
    if (maxLength > 0) {
        // Selected bytes are about to go, so they free room: a full 17-byte field with 5 selected
        // keeps 12 and takes 5. Testing `kept` against the limit first keeps the unsigned
        // subtraction from wrapping.
        const std::size_t kept = text.size() - (selectionEnd() - selectionStart());
        const auto most = static_cast<std::size_t>(maxLength);
        room = kept >= most ? 0 : most - kept;
    }
    const std::string_view fits = WholeCharacters(typed, room);
    // With a selection the edit goes ahead even when nothing fits, and removes the selected text.
    if (fits.empty() && !hasSelection())
        return false;
    return ReplaceSelection(fits);
}

bool UiTextField::Backspace() {
    // Selects the neighbouring character so that one removal path serves both cases. At the start
    // of the text the selection stays empty and the result is false.
    if (!hasSelection())
        anchor_ = PreviousCharacter(text, caret());
    return ReplaceSelection({});
}

bool UiTextField::DeleteForward() {
    if (!hasSelection())
        anchor_ = NextCharacter(text, caret());
    return ReplaceSelection({});
}

bool UiTextField::Edit(const TextEdit& edit) {
    switch (edit.kind) {
        case TextEdit::Kind::Insert:
            return Insert(edit.typed);
        case TextEdit::Kind::Backspace:
            return Backspace();
        case TextEdit::Kind::Delete:
            return DeleteForward();
        case TextEdit::Kind::Move:
            // Caret moves and select-all return false because the text itself stays the same.
            MoveCaret(edit.motion, edit.extend);
            return false;
        case TextEdit::Kind::SelectAll:
            SelectAll();
            return false;
    }
    return false;
}

void UiTextField::DescribeFields(FieldTable<Component>& t) {
    UiElement::DescribeFields(t);
    t.Add("text", &UiTextField::text)
        .Add("placeholder", &UiTextField::placeholder)
        .Add("maxLength", &UiTextField::maxLength)
        .Add("fontSize", &UiTextField::fontSize);
}

bool UiDrawnUnder(const UiElement& a, const UiElement& b) {
    if (a.order != b.order)
        return a.order < b.order;
    // Strict comparisons make equal elements answer false both ways, as a sort requires.
    return a.gameObject().depth() < b.gameObject().depth();
}

bool PointerOverUi(const Scene& scene, glm::vec2 p) {
    for (const UiElement* e : scene.FindObjectsOfType<UiElement>())
        if (e->blocksPointer && e->Contains(p))
            return true;
    return false;
}

bool ClickButton(Scene& scene, std::string_view path, std::string* error) {
    GameObject* o = scene.Find(path);
    UiButton* button = o ? o->GetComponent<UiButton>() : nullptr;
    if (!button) {
        *error = "no interface button at \"" + std::string(path) + "\"";
        return false;
    }
    // Click gives no reason for refusing, so the message adds the pause only when it applies to
    // this button.
    if (!button->Click()) {
        *error = "the button at \"" + std::string(path) + "\" is hidden or does nothing" +
                 (scene.paused() && !button->whilePaused ? " while the game is paused" : "");
        return false;
    }
    return true;
}

bool CallOperation(const OperationRef& operation, bool arg, GameObject* target,
                   const Scene* scene) {
    if (!operation)
        return false;
    // Skips components already marked removed, even if their type matches.
    auto answers = [&](const Component& c) { return !c.removed() && operation.type->is(c); };
    Component* callee = nullptr;
    // A target without a matching component ends in false; the scene is not searched instead.
    if (target) {
        for (const auto& c : target->components())
            if (answers(*c)) {
                callee = c.get();
                break;
            }
    } else if (scene) {
        callee = scene->FindObjectOfType<Component>(answers);
    }
    if (!callee)
        return false;
    (*operation.call)(*callee, arg);
    return true;
}

// Declared with the scene events; defined here beside the one dispatcher it calls.
void PersistentCalls::Invoke(bool value) const {
    // A call whose target is gone is skipped. No scene is passed and the result is ignored, so a
    // call that finds no component does not stop the ones after it.
    for (const Call& c : calls)
        if (GameObject* o = c.target.get())
            CallOperation(c.operation, value, o, nullptr);
}

}  // namespace ink
