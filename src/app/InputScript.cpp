/*
 * Reads a JSON list of timed input events and hands them out as frames pass. Load reads a file and
 * gives its text to Parse, which stops at the first bad event and returns no script at all. Feed
 * then walks the list with next_, which only moves forward, so each event is fed once. Events
 * timed by frame and by seconds may be mixed in one list.
 */
#include "app/InputScript.h"

#include <nlohmann/json.hpp>

#include "platform/engine/FileRead.h"
#include "platform/engine/JsonText.h"

namespace ink {

namespace {

using Json = nlohmann::json;

/// Reads when an event is due; returns why it cannot, or empty.
std::string ReadTiming(const Json& e, InputScript::Timed& out) {
    // The two answers are equal when both keys are present or neither is, so one comparison
    // catches both mistakes.
    if (e.contains("frame") == e.contains("time"))
        return "give exactly one of \"frame\" and \"time\"";
    if (e.contains("frame")) {
        if (!e["frame"].is_number_integer() || e["frame"].get<long>() < 1)
            return "\"frame\" is a frame number from 1";
        // The time is left alone: Feed goes by the frame whenever it is 0 or more, and by the time
        // only when it is negative.
        out.frame = e["frame"].get<long>();
        return {};
    }
    if (!e["time"].is_number() || e["time"].get<double>() < 0)
        return "\"time\" is game seconds, 0 or more";
    out.time = e["time"].get<double>();
    return {};
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file,
                                             std::string* error) {
    const FileRead read = ReadWholeFile(file, file_limits::kScript);
    if (!read.ok()) {
        *error = file.string() + ": cannot read the script: it " + read.reason;
        return std::nullopt;
    }
    const std::string* text = &read.bytes;
    // Parse knows no file name, so Load puts it in front of the error, and stores it in the script
    // for Where to use.
    auto script = Parse(*text, error);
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
    const InputEventRules rules = InputEventRules::Script();
    InputScript script;
    for (std::size_t i = 0; i < j.size(); ++i) {
        Timed timed;
        // The event itself is read only if its timing was good, so the first problem is the one
        // reported. Numbers count from 1: a fault in the third entry gives "event 3: ...".
        std::string problem = j[i].is_object() ? ReadTiming(j[i], timed) : "expected an object";
        if (problem.empty())
            problem = ReadInputEvent(j[i], rules, timed.event);
        if (!problem.empty()) {
            *error = "event " + std::to_string(i + 1) + ": " + problem;
            return std::nullopt;
        }
        script.events_.push_back(std::move(timed));
    }
    return script;
}

// Names the event at next_. Feed moves next_ on only after its callback returns, so an error
// raised during the callback is placed at the event being run.
std::string InputScript::Where() const {
    const std::string event = "event " + std::to_string(next_ + 1);
    return file_.empty() ? event : file_.string() + ": " + event;
}

void InputScript::Feed(long frame, double time,
                       const std::function<void(const InputEvent&)>& feed) {
    // Events run in file order; one that is not yet due holds back the rest.
    while (next_ < events_.size()) {
        const Timed& e = events_[next_];
        // The margin absorbs rounding in the summed clock. If an event for time 2.0 stands before
        // one for frame 10, the second waits until 2.0 seconds even though frame 10 has passed,
        // and then both run in the same call.
        const bool due = e.frame >= 0 ? e.frame <= frame : e.time <= time + 1e-9;
        if (!due)
            return;
        feed(e.event);
        ++next_;
    }
}

}  // namespace ink
