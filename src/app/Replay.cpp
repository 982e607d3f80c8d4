// Replay files: reading with a message for every kind of damage, writing
// atomically, recording as the session runs, feeding recorded events back.
//
//   Reading     Parse, ReadEvent, ReadFrame
//   Writing     ToJson, Save (through WriteFileAtomically)
//   Recording   ReplayRecorder, NewReplayFile
//   Playing     FeedReplayEvents, ApplyProgress
#include "app/Replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "match/ProgressKeys.h"
#include "platform/AtomicFile.h"
#include "platform/JsonText.h"
#include "platform/Settings.h"

namespace ink {

namespace {

using Json = nlohmann::json;
// Written in the order a reader expects: the version first, a frame's time step first.
using OrderedJson = nlohmann::ordered_json;

constexpr int kMaxScreenSide = 65536;

/// Why a value cannot be used, or empty when it can.
using Problem = std::string;

bool ReadFloat(const Json& j, float& out) {
    if (!j.is_number())
        return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadInt(const Json& j, int& out) {
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT_MAX))
            return false;
        out = static_cast<int>(u);
        return true;
    }
    if (!j.is_number_integer())
        return false;
    const auto i = j.get<std::int64_t>();
    if (i < INT_MIN || i > INT_MAX)
        return false;
    out = static_cast<int>(i);
    return true;
}

bool ReadPoint(const Json& j, glm::vec2& out) {
    return j.is_array() && j.size() == 2 && ReadFloat(j[0], out.x) && ReadFloat(j[1], out.y);
}

bool ReadSize(const Json& j, glm::ivec2& out) {
    return j.is_array() && j.size() == 2 && ReadInt(j[0], out.x) && ReadInt(j[1], out.y) &&
           out.x >= 1 && out.y >= 1 && out.x <= kMaxScreenSide && out.y <= kMaxScreenSide;
}

Problem ReadEvent(const Json& e, ReplayEvent& ev) {
    if (!e.is_object())
        return "expected an object";
    int actions = 0;
    for (const auto& [key, value] : e.items()) {
        if (key == "into" || key == "arg")
            continue;
        ++actions;
        if (key == "press" || key == "move") {
            ev.kind = key == "press" ? ReplayEvent::Kind::Press : ReplayEvent::Kind::Move;
            if (!ReadPoint(value, ev.position))
                return "\"" + key + "\" takes [x, y] in pixels";
        } else if (key == "release") {
            ev.kind = ReplayEvent::Kind::Release;
            if (!value.is_boolean() || !value.get<bool>())
                return "\"release\" takes true";
        } else if (key == "screen") {
            ev.kind = ReplayEvent::Kind::Screen;
            if (!ReadSize(value, ev.size))
                return "\"screen\" takes [width, height] in pixels";
        } else if (key == "click") {
            ev.kind = ReplayEvent::Kind::Click;
            if (!value.is_string())
                return "\"click\" takes a button's object path";
            ev.target = value.get<std::string>();
        } else if (key == "type") {
            ev.kind = ReplayEvent::Kind::Type;
            if (!value.is_string() || !e.contains("into") || !e["into"].is_string())
                return "\"type\" takes a text and \"into\" a text field's object path";
            ev.text = value.get<std::string>();
            ev.target = e["into"].get<std::string>();
        } else if (key == "call") {
            ev.kind = ReplayEvent::Kind::Call;
            if (!value.is_string())
                return "\"call\" takes an operation \"Type.Method\"";
            ev.target = value.get<std::string>();
            if (!e.contains("arg") || !e["arg"].is_boolean())
                return "\"call\" needs \"arg\", true or false";
            ev.arg = e["arg"].get<bool>();
        } else {
            return "unknown key \"" + key + "\"";
        }
    }
    if (actions != 1)
        return "give exactly one of press, move, release, screen, click, type, call";
    if (e.contains("into") && ev.kind != ReplayEvent::Kind::Type)
        return "\"into\" belongs to \"type\"";
    if (e.contains("arg") && ev.kind != ReplayEvent::Kind::Call)
        return "\"arg\" belongs to \"call\"";
    return {};
}

Problem ReadEvents(const Json& frame, const char* key, std::vector<ReplayEvent>& out) {
    if (!frame.contains(key))
        return {};
    const Json& list = frame[key];
    if (!list.is_array())
        return "\"" + std::string(key) + "\" is a list of events";
    for (std::size_t i = 0; i < list.size(); ++i) {
        ReplayEvent ev;
        if (Problem p = ReadEvent(list[i], ev); !p.empty())
            return "event " + std::to_string(i + 1) + " " + key + " it: " + p;
        out.push_back(std::move(ev));
    }
    return {};
}

Problem ReadFrame(const Json& f, ReplayFrame& frame) {
    if (!f.is_object())
        return "expected an object";
    for (const auto& [key, value] : f.items())
        if (key != "dt" && key != "before" && key != "after")
            return "unknown key \"" + key + "\"";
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
        if (key == keys::kLevel)
            return "\"progress\" leaves the level to \"level\"";
        int number = 0;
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
        if (key != "version" && key != "seed" && key != "level" && key != "progress" &&
            key != "screen" && key != "scene" && key != "frames")
            return "unknown key \"" + key + "\"";
    }
    if (!j.contains("version") || !j["version"].is_number_integer())
        return "\"version\" is missing or not a whole number; this game plays replays of version " +
               std::to_string(Replay::kVersion);
    if (j["version"] != Replay::kVersion)
        return "replay version " + j["version"].dump() +
               " is not one this game plays (it plays version " + std::to_string(Replay::kVersion) +
               ")";
    if (!j.contains("seed") || !j["seed"].is_number_unsigned())
        return "\"seed\" is a whole number, 0 or more";
    r.seed = j["seed"].get<std::uint64_t>();
    if (!j.contains("level") || !ReadInt(j["level"], r.level))
        return "\"level\" is the stored level, a 32-bit integer";
    if (j.contains("progress"))
        if (Problem p = ReadProgress(j["progress"], r.progress); !p.empty())
            return p;
    if (j.contains("screen") && !ReadSize(j["screen"], r.screen))
        return "\"screen\" takes [width, height] in pixels, 1 to " + std::to_string(kMaxScreenSide);
    if (j.contains("scene")) {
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

OrderedJson PointJson(glm::vec2 p) {
    return OrderedJson::array({static_cast<double>(p.x), static_cast<double>(p.y)});
}

OrderedJson EventJson(const ReplayEvent& e) {
    switch (e.kind) {
        case ReplayEvent::Kind::Press:
            return {{"press", PointJson(e.position)}};
        case ReplayEvent::Kind::Move:
            return {{"move", PointJson(e.position)}};
        case ReplayEvent::Kind::Release:
            return {{"release", true}};
        case ReplayEvent::Kind::Screen:
            return {{"screen", {e.size.x, e.size.y}}};
        case ReplayEvent::Kind::Click:
            return {{"click", e.target}};
        case ReplayEvent::Kind::Type:
            return {{"type", e.text}, {"into", e.target}};
        case ReplayEvent::Kind::Call:
            return {{"call", e.target}, {"arg", e.arg}};
    }
    return OrderedJson::object();
}

OrderedJson FrameJson(const ReplayFrame& f) {
    // Through double, which holds every float exactly and prints so that it
    // reads back to the same bits.
    OrderedJson j = {{"dt", static_cast<double>(f.dt)}};
    auto list = [](const std::vector<ReplayEvent>& events) {
        OrderedJson out = OrderedJson::array();
        for (const ReplayEvent& e : events)
            out.push_back(EventJson(e));
        return out;
    };
    if (!f.before.empty())
        j["before"] = list(f.before);
    if (!f.after.empty())
        j["after"] = list(f.after);
    return j;
}

std::string Dump(const OrderedJson& j) {
    // Object paths and typed text come from the scene and the keyboard; a
    // byte that is not UTF-8 is written replaced rather than failing the save.
    return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

ReplayEvent FromPointer(const PointerEvent& p) {
    ReplayEvent e;
    switch (p.kind) {
        case PointerEvent::Kind::Press:
            e.kind = ReplayEvent::Kind::Press;
            break;
        case PointerEvent::Kind::Move:
            e.kind = ReplayEvent::Kind::Move;
            break;
        case PointerEvent::Kind::Release:
            e.kind = ReplayEvent::Kind::Release;
            return e;
    }
    e.position = p.position;
    return e;
}

bool IsReplayName(std::string_view name) {
    return name.starts_with("replay-") && name.ends_with(".json");
}

// Replay names sort by their start time, and the sessions of one second by
// the number NewReplayFile adds to the later ones: "replay-<stamp>.json",
// then "replay-<stamp>-2.json" and on.
bool StartedBefore(const std::string& a, const std::string& b) {
    auto key = [](const std::string& name) {
        const std::string stem = name.substr(0, name.size() - std::string_view(".json").size());
        // "replay-" and a stamp "YYYYMMDD-HHMMSS"
        constexpr std::size_t kStampEnd = 7 + 15;
        if (stem.size() > kStampEnd + 1 && stem[kStampEnd] == '-') {
            const char* first = stem.data() + kStampEnd + 1;
            const char* last = stem.data() + stem.size();
            int n = 0;
            const auto [ptr, ec] = std::from_chars(first, last, n);
            if (ec == std::errc() && ptr == last)
                return std::pair(stem.substr(0, kStampEnd), n);
        }
        return std::pair(stem, 1);
    };
    return key(a) < key(b);
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

std::optional<Replay> Replay::Parse(std::string_view text, std::string* error) {
    const std::optional<Json> j = ParseJsonText(text, error);
    if (!j)
        return std::nullopt;
    Replay r;
    if (Problem p = ReadReplay(*j, r); !p.empty()) {
        *error = p;
        return std::nullopt;
    }
    return r;
}

std::optional<Replay> Replay::Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = file.string() + ": cannot read the replay";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        *error = file.string() + ": cannot read the replay";
        return std::nullopt;
    }
    auto replay = Parse(text.str(), error);
    if (!replay)
        *error = file.string() + ": " + *error;
    return replay;
}

std::string Replay::ToJson() const {
    OrderedJson header = {{"version", kVersion}, {"seed", seed}, {"level", level}};
    if (!progress.empty()) {
        OrderedJson stored = OrderedJson::object();
        for (const auto& entry : progress)
            std::visit([&](const auto& v) { stored[entry.first] = v; }, entry.second);
        header["progress"] = std::move(stored);
    }
    header["screen"] = {screen.x, screen.y};
    if (!scene.empty())
        header["scene"] = scene.string();
    // One frame per line: large, but easy to read and to compare.
    std::string text = Dump(header);
    text.pop_back();  // the closing brace
    text += ", \"frames\": [";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text += i == 0 ? "\n" : ",\n";
        text += Dump(FrameJson(frames[i]));
    }
    text += "\n]}\n";
    return text;
}

bool Replay::Save(const std::filesystem::path& file, std::string* error) const {
    *error = WriteFileAtomically(file, ToJson());
    return error->empty();
}

void Replay::ApplyProgress(SettingsStore& settings) const {
    settings.SetInt(keys::kLevel, level);
    for (const auto& [key, value] : progress) {
        if (const int* number = std::get_if<int>(&value))
            settings.SetInt(key, *number);
        else
            settings.SetString(key, std::get<std::string>(value));
    }
}

ReplayRecorder::ReplayRecorder(std::filesystem::path file, std::uint64_t seed,
                               const SettingsStore& settings, glm::ivec2 screen,
                               const std::filesystem::path& scene)
    : file_(std::move(file)), screen_(screen) {
    replay_.seed = seed;
    replay_.level = settings.GetInt(keys::kLevel, 0);
    for (const char* key : keys::kAll) {
        if (std::string_view(key) == keys::kLevel)
            continue;
        // A value of a kind the store does not read counts as absent, here too.
        if (const int n = settings.GetInt(key, 0); n == settings.GetInt(key, 1))
            replay_.progress.emplace(key, n);
        else if (const std::string s = settings.GetString(key, "a");
                 s == settings.GetString(key, "b"))
            replay_.progress.emplace(key, s);
    }
    replay_.screen = screen;
    if (!scene.empty()) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(scene, ec);
        replay_.scene = ec ? scene : absolute;
    }
}

ReplayRecorder::~ReplayRecorder() {
    if (input_)
        input_->SetEventLog(nullptr);
}

void ReplayRecorder::Listen(Input& input) {
    if (input_)
        input_->SetEventLog(nullptr);
    input_ = &input;
    input.SetEventLog(&log_);
}

void ReplayRecorder::TakePointerEvents() {
    for (const PointerEvent& p : log_)
        pending_.push_back(FromPointer(p));
    log_.clear();
}

void ReplayRecorder::Record(ReplayEvent event) {
    TakePointerEvents();
    pending_.push_back(std::move(event));
}

void ReplayRecorder::RecordAfterFrame(ReplayEvent event) {
    if (replay_.frames.empty()) {
        Record(std::move(event));
        return;
    }
    replay_.frames.back().after.push_back(std::move(event));
}

void ReplayRecorder::StartFrame(float dt, const Input& input) {
    TakePointerEvents();
    const glm::ivec2 screen{input.screenWidth(), input.screenHeight()};
    if (screen != screen_) {
        ReplayEvent resized;
        resized.kind = ReplayEvent::Kind::Screen;
        resized.size = screen;
        pending_.push_back(resized);
        screen_ = screen;
    }
    replay_.frames.push_back({dt, std::move(pending_), {}});
    pending_.clear();
}

bool ReplayRecorder::Save(std::string* error) {
    return replay_.Save(file_, error);
}

void FeedReplayEvents(const std::vector<ReplayEvent>& events, Input& input,
                      const InputScript::Actions& actions) {
    for (const ReplayEvent& e : events) {
        switch (e.kind) {
            case ReplayEvent::Kind::Press:
                input.Press(e.position);
                break;
            case ReplayEvent::Kind::Move:
                input.Move(e.position);
                break;
            case ReplayEvent::Kind::Release:
                input.Release();
                break;
            case ReplayEvent::Kind::Screen:
                input.SetScreenSize(e.size.x, e.size.y);
                break;
            case ReplayEvent::Kind::Click:
                actions.click(e.target);
                break;
            case ReplayEvent::Kind::Type:
                actions.type(e.target, e.text);
                break;
            case ReplayEvent::Kind::Call:
                actions.call(e.target, e.arg);
                break;
        }
    }
}

std::filesystem::path NewReplayFile(const std::filesystem::path& folder, int keep,
                                    std::uintmax_t maxBytes) {
    RemoveStaleTemporaries(folder, IsReplayName);
    std::error_code ec;
    struct Kept {
        std::filesystem::path file;
        std::uintmax_t bytes = 0;
    };
    std::vector<Kept> old;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (IsReplayName(it->path().filename().string())) {
            std::error_code sizeEc;
            const std::uintmax_t bytes = it->file_size(sizeEc);
            old.push_back({it->path(), sizeEc ? 0 : bytes});
        }
    }
    std::sort(old.begin(), old.end(), [](const Kept& a, const Kept& b) {
        return StartedBefore(a.file.filename().string(), b.file.filename().string());
    });
    // The newest first, as long as they fit.
    const std::size_t room = static_cast<std::size_t>(std::max(keep - 1, 0));
    std::uintmax_t total = 0;
    std::size_t kept = 0;
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        total += it->bytes;
        if (kept < room && total <= maxBytes)
            ++kept;
        else
            std::filesystem::remove(it->file, ec);
    }

    const std::string base = "replay-" + UtcStamp();
    std::filesystem::path file = folder / (base + ".json");
    for (int n = 2; std::filesystem::exists(file, ec) && n < 1000; ++n)
        file = folder / (base + "-" + std::to_string(n) + ".json");
    return file;
}

}  // namespace ink
