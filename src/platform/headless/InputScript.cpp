/*
 * Turns a JSON list into checked events and plays them back in step with the game's frames. Load
 * reads a file and passes its text to Parse, which stops at the first bad event, so a script is
 * either wholly valid or not returned. Feed is then called as frames advance and moves a single
 * cursor, next_, through the list, sending pointer events to the Input and the rest to the
 * caller's callbacks. Where reads the same cursor to name the event in progress. Both loaders
 * write through `error` on failure, so it must not be null.
 */
#include "platform/headless/InputScript.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Input.h"
#include "platform/JsonNumber.h"
#include "platform/JsonText.h"

namespace ink {

namespace {

using Json = nlohmann::json;

// Both elements are checked before either is converted, and `out` is left alone on failure.
bool ReadPoint(const Json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2 || !NumberFits<float>(j[0]) || !NumberFits<float>(j[1]))
        return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file,
                                             std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = file.string() + ": cannot read the script";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Parse knows nothing of files, so the path is put before its message here, giving "FILE:
    // event 3: ...", and is kept on success for Where.
    auto script = Parse(text.str(), error);
    if (!script)
        *error = file.string() + ": " + *error;
    else
        script->file_ = file;
    return script;
}

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string* error) {
    const std::optional<Json> parsed = ParseJsonText(text, error);
    if (!parsed)
        return std::nullopt;
    const Json& j = *parsed;
    if (!j.is_array()) {
        *error = "a script is a list of events";
        return std::nullopt;
    }
    InputScript script;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        // Counts from 1, as Where does, so both name the same event alike.
        auto fail = [&](const std::string& problem) {
            *error = "event " + std::to_string(i + 1) + ": " + problem;
            return std::nullopt;
        };
        if (!e.is_object())
            return fail("expected an object");
        // Value-initialised, so kind starts as Press. An event without an action would pass for a
        // press at the origin if the count of actions below did not reject it.
        Event ev{};
        // Equal answers mean both keys are there or neither is.
        if (e.contains("frame") == e.contains("time"))
            return fail("give exactly one of \"frame\" and \"time\"");
        if (e.contains("frame")) {
            // The type is tested before the value is fetched, because get throws on a JSON value
            // of the wrong type. The same order holds for the other keys.
            if (!e["frame"].is_number_integer() || e["frame"].get<long>() < 1)
                return fail("\"frame\" is a frame number from 1");
            // A frame of 1 or more marks the event as timed by frame; otherwise it keeps -1, which
            // is how Feed tells the two apart.
            ev.frame = e["frame"].get<long>();
        } else {
            if (!e["time"].is_number() || e["time"].get<double>() < 0)
                return fail("\"time\" is game seconds, 0 or more");
            ev.time = e["time"].get<double>();
        }
        int actions = 0;
        for (const auto& [key, value] : e.items()) {
            // These keys qualify an event and are not actions. "into" and "arg" are read by the
            // branches for "type" and "call", and checked against the kind after the loop.
            if (key == "frame" || key == "time" || key == "into" || key == "arg")
                continue;
            ++actions;
            if (key == "press" || key == "move") {
                ev.kind = key == "press" ? Event::Kind::Press : Event::Kind::Move;
                if (!ReadPoint(value, ev.position))
                    return fail("\"" + key + "\" takes [x, y] in pixels");
            } else if (key == "release") {
                // As a replay writes it: a release has no place of its own.
                ev.kind = Event::Kind::Release;
                if (!value.is_boolean() || !value.get<bool>())
                    return fail("\"release\" takes true");
            } else if (key == "click") {
                ev.kind = Event::Kind::Click;
                if (!value.is_string())
                    return fail("\"click\" takes a button's object path");
                ev.target = value.get<std::string>();
            } else if (key == "type") {
                ev.kind = Event::Kind::Type;
                if (!value.is_string() || !e.contains("into") || !e["into"].is_string())
                    return fail("\"type\" takes a text and \"into\" a text field's object path");
                ev.text = value.get<std::string>();
                ev.target = e["into"].get<std::string>();
            } else if (key == "call") {
                ev.kind = Event::Kind::Call;
                if (!value.is_string())
                    return fail("\"call\" takes an operation \"Type.Method\"");
                ev.target = value.get<std::string>();
                // Optional: without it the call gets false.
                if (e.contains("arg")) {
                    if (!e["arg"].is_boolean())
                        return fail("\"arg\" is true or false");
                    ev.arg = e["arg"].get<bool>();
                }
            } else {
                return fail("unknown key \"" + key + "\"");
            }
        }
        // An event with both "press" and "release" counts 2 and one with only a "frame" counts 0;
        // both are refused.
        if (actions != 1)
            return fail("give exactly one of press, move, release, click, type, call");
        // This has to wait for the loop to end, since the kind is not settled until the action key
        // has been met.
        if (e.contains("into") && ev.kind != Event::Kind::Type)
            return fail("\"into\" belongs to \"type\"");
        if (e.contains("arg") && ev.kind != Event::Kind::Call)
            return fail("\"arg\" belongs to \"call\"");
        script.events_.push_back(std::move(ev));
    }
    return script;
}

std::string InputScript::Where() const {
    const std::string event = "event " + std::to_string(next_ + 1);
    return file_.empty() ? event : file_.string() + ": " + event;
}

// Runs as many events as are due, so several may share one frame, and a late one still runs at the
// next call. With frame 20 listed before frame 10, both run at frame 20. Each callback that the
// script uses must be set, since calling an empty std::function throws.
void InputScript::Feed(long frame, double time, Input& input, const Actions& actions) {
    // Events run in file order; one that is not yet due holds back the rest.
    while (next_ < events_.size()) {
        const Event& e = events_[next_];
        // The small allowance absorbs rounding in a summed clock: an event at 1.5 still runs when
        // the time reads 1.4999999999.
        const bool due = e.frame >= 0 ? e.frame <= frame : e.time <= time + 1e-9;
        if (!due)
            return;
        switch (e.kind) {
            case Event::Kind::Press:
                input.Press(e.position);
                break;
            case Event::Kind::Move:
                input.Move(e.position);
                break;
            case Event::Kind::Release:
                input.Release();
                break;
            case Event::Kind::Click:
                actions.click(e.target);
                break;
            case Event::Kind::Type:
                actions.type(e.target, e.text);
                break;
            case Event::Kind::Call:
                actions.call(e.target, e.arg);
                break;
        }
        // Advanced only after the event has run, so that Where, called from inside an action,
        // names that event and not the next.
        ++next_;
    }
}

}  // namespace ink
