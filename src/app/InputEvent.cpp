/*
 * Turns JSON objects into input events, events back into JSON, and events into calls that act on
 * the game. ReadInputEvent checks one object against a set of rules; Script and Replay supply two
 * such sets, so both formats share one reader. The string-returning readers give an error text,
 * empty on success, and may have filled part of the event before failing, so a caller must drop it
 * then. In FeedInputEvent, pointer and screen events change Input, while clicks, typing, calls and
 * keys go to the caller's actions.
 */
#include "app/InputEvent.h"

#include <nlohmann/json.hpp>

#include "platform/engine/JsonNumber.h"

namespace ink {

namespace {

using Json = nlohmann::json;

// Both numbers are checked before either is converted, so on failure `out` keeps its old value.
bool ReadPoint(const Json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2 || !NumberFits<float>(j[0]) || !NumberFits<float>(j[1]))
        return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

/// A screen's optional pixels per point and safe-area insets, beside its size.
std::string ReadScreenDensity(const Json& e, InputEvent& ev) {
    // Indexing a const JSON object needs the key to exist, so contains comes before each read. A
    // missing key leaves the event's field as it was.
    if (e.contains("points")) {
        if (!NumberFits<float>(e["points"]) || !(e["points"].get<float>() > 0.0f))
            return "\"points\" takes the screen's pixels per point, above 0";
        ev.points = e["points"].get<float>();
    }
    if (e.contains("insets")) {
        const Json& in = e["insets"];
        // The shape is tested first and the loop runs only while `ok` holds, so in[i] is not read
        // unless this is an array of four. The order left, right, top, bottom is the one
        // InputEventJson writes.
        bool ok = in.is_array() && in.size() == 4;
        for (std::size_t i = 0; ok && i < 4; ++i)
            ok = NumberFits<float>(in[i]) && in[i].get<float>() >= 0.0f;
        if (!ok)
            return "\"insets\" takes [left, right, top, bottom] in pixels, 0 or more";
        ev.insets = {in[0].get<float>(), in[1].get<float>(), in[2].get<float>(),
                     in[3].get<float>()};
    }
    return {};
}

/// Reads the value of the event's one action key.
std::string ReadAction(const std::string& key, const Json& value, const Json& e,
                       const InputEventRules& rules, InputEvent& ev) {
    using Kind = InputEvent::Kind;
    if (key == "press" || key == "move") {
        ev.kind = key == "press" ? Kind::Press : Kind::Move;
        if (!ReadPoint(value, ev.position))
            return "\"" + key + "\" takes [x, y] in pixels";
    } else if (key == "release") {
        // A release has no place of its own: it lets go where the pointer is.
        ev.kind = Kind::Release;
        // The value carries no information, but false is refused, since it would read as a release
        // that does not happen.
        if (!value.is_boolean() || !value.get<bool>())
            return "\"release\" takes true";
    } else if (key == "screen" && rules.screen) {
        // Without rules.screen this branch is skipped and the key falls through to the unknown key
        // error, so a script cannot resize the screen.
        ev.kind = Kind::Screen;
        if (!ReadScreenSize(value, ev.size))
            return "\"screen\" takes [width, height] in pixels";
        return ReadScreenDensity(e, ev);
    } else if (key == "click") {
        ev.kind = Kind::Click;
        if (!value.is_string())
            return "\"click\" takes a button's object path";
        ev.target = value.get<std::string>();
    } else if (key == "type") {
        ev.kind = Kind::Type;
        // The field's path sits beside the action key, not inside its value, so it is read from
        // the whole event `e`.
        if (!value.is_string() || !e.contains("into") || !e["into"].is_string())
            return "\"type\" takes a text and \"into\" a text field's object path";
        ev.text = value.get<std::string>();
        ev.target = e["into"].get<std::string>();
    } else if (key == "call") {
        ev.kind = Kind::Call;
        if (!value.is_string())
            return "\"call\" takes an operation \"Type.Method\"";
        ev.target = value.get<std::string>();
        // A replay must spell the argument out; a script may leave it out and gets false. The type
        // is checked before value() is called below, because value() throws when the key holds
        // something other than a boolean.
        if (rules.argRequired && (!e.contains("arg") || !e["arg"].is_boolean()))
            return "\"call\" needs \"arg\", true or false";
        if (e.contains("arg") && !e["arg"].is_boolean())
            return "\"arg\" is true or false";
        ev.arg = e.value("arg", false);
    } else if (key == "key") {
        ev.kind = Kind::Key;
        if (!value.is_string() || (value != kBackKey && value != kFocusLostKey))
            return std::string("\"key\" takes \"") + kBackKey + "\" or \"" + kFocusLostKey + "\"";
        ev.target = value.get<std::string>();
    } else {
        return "unknown key \"" + key + "\"";
    }
    return {};
}

}  // namespace

// Converts live pointer input into the same event form that scripts and replays use. A release
// returns early, so its position stays at the default and p.position is dropped.
InputEvent InputEvent::FromPointer(const PointerEvent& p) {
    InputEvent e;
    switch (p.kind) {
        case PointerEvent::Kind::Press:
            e.kind = Kind::Press;
            break;
        case PointerEvent::Kind::Move:
            e.kind = Kind::Move;
            break;
        case PointerEvent::Kind::Release:
            e.kind = Kind::Release;
            return e;
    }
    e.position = p.position;
    return e;
}

InputEventRules InputEventRules::Script() {
    // "frame" and "time" are skipped by ReadInputEvent because InputScript reads them itself.
    // Without this they would be reported as unknown keys.
    return {.screen = false, .argRequired = false, .ownKey = [](const std::string& key) {
                return key == "frame" || key == "time";
            }};
}

InputEventRules InputEventRules::Replay() {
    // The empty ownKey means no extra keys are let through; ReadInputEvent tests it before calling
    // it.
    return {.screen = true, .argRequired = true, .ownKey = {}};
}

// `out` is written before the range check, so after a false return it may hold the refused size.
// Each side may be from 1 to kMaxScreenSide, both included.
bool ReadScreenSize(const Json& j, glm::ivec2& out) {
    if (!j.is_array() || j.size() != 2 || !NumberFits<int>(j[0]) || !NumberFits<int>(j[1]))
        return false;
    out = {j[0].get<int>(), j[1].get<int>()};
    return out.x >= 1 && out.y >= 1 && out.x <= kMaxScreenSide && out.y <= kMaxScreenSide;
}

// Counts the action keys while reading them, and skips the helper keys and the format's own.
// {"press": [10, 20], "move": [3, 4]} parses both values and then fails with a count of 2; {"arg":
// true} fails with 0.
std::string ReadInputEvent(const Json& e, const InputEventRules& rules, InputEvent& ev) {
    if (!e.is_object())
        return "expected an object";
    int actions = 0;
    for (const auto& [key, value] : e.items()) {
        if (key == "into" || key == "arg" || key == "points" || key == "insets" ||
            (rules.ownKey && rules.ownKey(key)))
            continue;
        ++actions;
        if (std::string problem = ReadAction(key, value, e, rules, ev); !problem.empty())
            return problem;
    }
    if (actions != 1)
        return rules.screen
                   ? "give exactly one of press, move, release, screen, click, type, call, key"
                   : "give exactly one of press, move, release, click, type, call, key";
    // These checks wait until the loop is done, because a helper key can come before the action it
    // belongs to. They refuse a stray helper, such as "arg" beside "press", instead of ignoring
    // it.
    if (e.contains("into") && ev.kind != InputEvent::Kind::Type)
        return "\"into\" belongs to \"type\"";
    if (e.contains("arg") && ev.kind != InputEvent::Kind::Call)
        return "\"arg\" belongs to \"call\"";
    if ((e.contains("points") || e.contains("insets")) && ev.kind != InputEvent::Kind::Screen)
        return "\"points\" and \"insets\" belong to \"screen\"";
    return {};
}

// The reverse of ReadInputEvent. The ordered type keeps keys as inserted, so the action key is
// written first. Nested braces of string and value pairs become a JSON object.
nlohmann::ordered_json InputEventJson(const InputEvent& e) {
    using OrderedJson = nlohmann::ordered_json;
    auto point = [](glm::vec2 p) {
        // A double holds every finite float exactly, so reading the number back as a float gives
        // the same coordinate.
        return OrderedJson::array({static_cast<double>(p.x), static_cast<double>(p.y)});
    };
    switch (e.kind) {
        case InputEvent::Kind::Press:
            return {{"press", point(e.position)}};
        case InputEvent::Kind::Move:
            return {{"move", point(e.position)}};
        case InputEvent::Kind::Release:
            return {{"release", true}};
        case InputEvent::Kind::Screen: {
            OrderedJson j = {{"screen", {e.size.x, e.size.y}}};
            // Only where they are not the plain screen's, as older replays have it.
            if (e.points != 1.0f)
                j["points"] = static_cast<double>(e.points);
            if (e.insets != Input::Insets{})
                j["insets"] = {
                    static_cast<double>(e.insets.left), static_cast<double>(e.insets.right),
                    static_cast<double>(e.insets.top), static_cast<double>(e.insets.bottom)};
            return j;
        }
        case InputEvent::Kind::Click:
            return {{"click", e.target}};
        case InputEvent::Kind::Type:
            return {{"type", e.text}, {"into", e.target}};
        case InputEvent::Kind::Call:
            // "arg" is written even when false, since the replay rules demand it.
            return {{"call", e.target}, {"arg", e.arg}};
        case InputEvent::Kind::Key:
            return {{"key", e.target}};
    }
    // Reached only for a kind outside the cases above. ReadInputEvent would refuse the empty
    // object, as it has no action.
    return OrderedJson::object();
}

// Carries out one event at once. The actions are called without a test, so the caller must supply
// those for the kinds it feeds.
void FeedInputEvent(const InputEvent& e, Input& input, const InputActions& actions) {
    switch (e.kind) {
        case InputEvent::Kind::Press:
            input.Press(e.position);
            break;
        case InputEvent::Kind::Move:
            input.Move(e.position);
            break;
        case InputEvent::Kind::Release:
            input.Release();
            break;
        case InputEvent::Kind::Screen:
            // All three are set together. An event that left out "points" or "insets" passes on
            // its defaults, so values from an earlier screen do not linger.
            input.SetScreenSize(e.size.x, e.size.y);
            input.SetPointScale(e.points);
            input.SetSafeInsets(e.insets);
            break;
        case InputEvent::Kind::Click:
            actions.click(e.target);
            break;
        case InputEvent::Kind::Type:
            // The target comes first here, although the JSON form leads with the text.
            actions.type(e.target, e.text);
            break;
        case InputEvent::Kind::Call:
            actions.call(e.target, e.arg);
            break;
        case InputEvent::Kind::Key:
            actions.key(e.target);
            break;
    }
}

}  // namespace ink
