// Replay files: reading with a message for every kind of damage, writing
// atomically, and the progress a replay starts from.
//
//   Reading     Parse, ReadReplay, ReadFrame (its events through ReadInputEvent)
//   Writing     ToJson, Save (through WriteFileAtomically)
//   Playing     ApplyProgress
#include "app/Replay.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "match/ProgressKeys.h"
#include "platform/GameVersion.h"
#include "platform/Settings.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/JsonNumber.h"
#include "platform/engine/JsonText.h"

namespace ink {

namespace {

using Json = nlohmann::json;
// Written in the order a reader expects: the version first, a frame's time step first.
using OrderedJson = nlohmann::ordered_json;

/// Why a value cannot be used, or empty when it can.
using Problem = std::string;

// Leaves `out` untouched when it returns false, so a default already in it survives a refused
// value.
bool ReadFloat(const Json& j, float& out) {
    if (!NumberFits<float>(j))
        return false;
    out = j.get<float>();
    return true;
}

// The range test comes before the conversion, so a number too large for int is refused rather than
// wrapped. ReadProgress relies on the false result to report a value that is neither integer nor
// string.
bool ReadInt(const Json& j, int& out) {
    if (!NumberFits<int>(j))
        return false;
    out = j.get<int>();
    return true;
}

// Appends the events under `key` to `out`. A missing key means no events, which is how FrameJson
// writes an empty list.
Problem ReadEvents(const Json& frame, const char* key, std::vector<InputEvent>& out) {
    if (!frame.contains(key))
        return {};
    // The contains test above must come first: operator[] on a const Json may not be given a key
    // that is absent.
    const Json& list = frame[key];
    const InputEventRules rules = InputEventRules::Replay();
    if (!list.is_array())
        return "\"" + std::string(key) + "\" is a list of events";
    for (std::size_t i = 0; i < list.size(); ++i) {
        InputEvent ev;
        // Event numbers count from 1, and each caller adds its own context in front: a bad second
        // event in the third frame comes out as "frame 3: event 2 before it: ...".
        if (Problem p = ReadInputEvent(list[i], rules, ev); !p.empty())
            return "event " + std::to_string(i + 1) + " " + key + " it: " + p;
        out.push_back(std::move(ev));
    }
    return {};
}

Problem ReadFrame(const Json& f, ReplayFrame& frame) {
    if (!f.is_object())
        return "expected an object";
    // A misspelled key is an error rather than ignored; otherwise "befor" would silently drop that
    // frame's input and the replay would play differently.
    for (const auto& [key, value] : f.items())
        if (key != "dt" && key != "before" && key != "after")
            return "unknown key \"" + key + "\"";
    // The tests run left to right: the key must exist before it is indexed, and `frame.dt` holds
    // the parsed value only once ReadFloat has succeeded.
    if (!f.contains("dt") || !ReadFloat(f["dt"], frame.dt) || frame.dt < 0.0f)
        return "\"dt\" is the frame's seconds of game time, 0 or more";
    if (Problem p = ReadEvents(f, "before", frame.before); !p.empty())
        return p;
    return ReadEvents(f, "after", frame.after);
}

Problem ReadProgress(const Json& j, std::map<std::string, Replay::StoredValue>& out) {
    if (!j.is_object())
        return "\"progress\" is an object of stored keys";
    for (const auto& [key, value] : j.items()) {
        // The level has one home, the top-level "level" key, so ApplyProgress never meets a second
        // value for it in a parsed replay.
        if (key == keys::kLevel)
            return "\"progress\" leaves the level to \"level\"";
        int number = 0;
        // The JSON type picks the variant's alternative: 3 is stored as an int, while "3" stays a
        // string. ApplyProgress later chooses the setter by that alternative.
        if (value.is_string())
            out.emplace(key, value.get<std::string>());
        else if (ReadInt(value, number))
            out.emplace(key, number);
        else
            return "\"progress\": key \"" + key + "\" holds neither a 32-bit integer nor a string";
    }
    return {};
}

Problem ReadReplay(const Json& j, Replay& r) {
    if (!j.is_object())
        return "a replay is a JSON object";
    for (const auto& [key, value] : j.items()) {
        if (key != "version" && key != "game" && key != "seed" && key != "level" &&
            key != "progress" && key != "screen" && key != "scene" && key != "frames")
            return "unknown key \"" + key + "\"";
    }
    // A version written as 1.0 is refused here, although it would compare equal to 1 below.
    if (!j.contains("version") || !j["version"].is_number_integer())
        return "\"version\" is missing or not a whole number; this game plays replays of version " +
               std::to_string(Replay::kVersion);
    if (j["version"] != Replay::kVersion)
        return "replay version " + j["version"].dump() +
               " is not one this game plays (it plays version " + std::to_string(Replay::kVersion) +
               ")";
    // The game's version that recorded it: for people, the file's "version" is for the game.
    if (j.contains("game") && !j["game"].is_string())
        return "\"game\" is the version of the game that recorded it, a string";
    // The parser marks only whole numbers from 0 up to the 64-bit limit as unsigned, so -1, 1.5
    // and larger numbers all fail here and the conversion below cannot lose anything.
    if (!j.contains("seed") || !j["seed"].is_number_unsigned())
        return "\"seed\" is a whole number, 0 or more";
    r.seed = j["seed"].get<std::uint64_t>();
    if (!j.contains("level") || !ReadInt(j["level"], r.level))
        return "\"level\" is the stored level, a 32-bit integer";
    if (j.contains("progress"))
        if (Problem p = ReadProgress(j["progress"], r.progress); !p.empty())
            return p;
    // Without a "screen" key, `r.screen` keeps the default that Replay gives it.
    if (j.contains("screen") && !ReadScreenSize(j["screen"], r.screen))
        return "\"screen\" takes [width, height] in pixels, 1 to " + std::to_string(kMaxScreenSide);
    if (j.contains("scene")) {
        // An empty path is refused because an empty `scene` already means that no scene file was
        // named.
        if (!j["scene"].is_string() || j["scene"].get<std::string>().empty())
            return "\"scene\" is the path of a scene file";
        r.scene = j["scene"].get<std::string>();
    }
    if (!j.contains("frames") || !j["frames"].is_array())
        return "\"frames\" is a list of frames";
    const Json& frames = j["frames"];
    r.frames.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ReplayFrame frame;
        if (Problem p = ReadFrame(frames[i], frame); !p.empty())
            return "frame " + std::to_string(i + 1) + ": " + p;
        r.frames.push_back(std::move(frame));
    }
    return {};
}

OrderedJson FrameJson(const ReplayFrame& f) {
    // Through double, which holds every float exactly and prints so that it
    // reads back to the same bits.
    OrderedJson j = {{"dt", static_cast<double>(f.dt)}};
    auto list = [](const std::vector<InputEvent>& events) {
        OrderedJson out = OrderedJson::array();
        for (const InputEvent& e : events)
            out.push_back(InputEventJson(e));
        return out;
    };
    // Empty lists are left out to keep the many frames without input short; ReadEvents reads the
    // missing key back as an empty list.
    if (!f.before.empty())
        j["before"] = list(f.before);
    if (!f.after.empty())
        j["after"] = list(f.after);
    return j;
}

// The indent of -1 puts the whole value on one line, with no newline at the end. ToJson depends on
// this both for its one line per frame and for removing the header's last character.
std::string Dump(const OrderedJson& j) {
    // Object paths and typed text come from the scene and the keyboard; a
    // byte that is not UTF-8 is written replaced rather than failing the save.
    return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace

std::optional<Replay> Replay::Parse(std::string_view text, std::string* error) {
    const std::optional<Json> j = ParseJsonText(text, error);
    if (!j)
        return std::nullopt;
    // Filled in step by step, but handed out only after ReadReplay has accepted everything, so a
    // caller never sees a half-read replay.
    Replay r;
    if (Problem p = ReadReplay(*j, r); !p.empty()) {
        *error = p;
        return std::nullopt;
    }
    return r;
}

std::optional<Replay> Replay::Load(const std::filesystem::path& file, std::string* error) {
    const FileRead read = ReadWholeFile(file, file_limits::kReplay);
    if (!read.ok()) {
        *error = file.string() + ": cannot read the replay: it " + read.reason;
        return std::nullopt;
    }
    const std::string* text = &read.bytes;
    auto replay = Parse(*text, error);
    // Parse knows nothing of the file, so its message gets the path in front here.
    if (!replay)
        *error = file.string() + ": " + *error;
    return replay;
}

std::string Replay::ToJson() const {
    OrderedJson header = {
        {"version", kVersion}, {"game", GameVersion()}, {"seed", seed}, {"level", level}};
    if (!progress.empty()) {
        OrderedJson stored = OrderedJson::object();
        // The visit writes an int as a JSON number and a text as a JSON string, the difference
        // ReadProgress uses to restore the same kind.
        for (const auto& entry : progress)
            std::visit([&](const auto& v) { stored[entry.first] = v; }, entry.second);
        header["progress"] = std::move(stored);
    }
    header["screen"] = {screen.x, screen.y};
    if (!scene.empty())
        header["scene"] = scene.string();
    // One frame per line: large, but easy to read and to compare.
    std::string text = Dump(header);
    // Reopens the header object so that the frames can be added as text: {"version":1,...} loses
    // its brace, gains the "frames" key and an open bracket, and is closed again after the last
    // frame.
    text.pop_back();  // the closing brace
    text += ", \"frames\": [";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The separator goes before each frame, so no comma trails the last one. With no frames
        // the list is still valid JSON, holding just a line break.
        text += i == 0 ? "\n" : ",\n";
        text += Dump(FrameJson(frames[i]));
    }
    text += "\n]}\n";
    return text;
}

bool Replay::Save(const std::filesystem::path& file, std::string* error) const {
    *error = WriteFileAtomically(file, ToJson());
    // An empty message from the write means success, so `error` is also cleared when the save
    // works.
    return error->empty();
}

// Writes only the level and the keys held in `progress`; other keys in `settings` keep their
// values. Session::Start calls it on a fresh in-memory store, before it creates the scene.
void Replay::ApplyProgress(SettingsStore& settings) const {
    settings.SetInt(keys::kLevel, level);
    for (const auto& [key, value] : progress) {
        if (const int* number = std::get_if<int>(&value))
            settings.SetInt(key, *number);
        else
            settings.SetString(key, std::get<std::string>(value));
    }
}

}  // namespace ink
