// The settings store on disk: settings.json is read once when the store is
// made and rewritten whole, atomically, on every change or once for a batch
// of them.
//
//   Reading values     GetInt, GetString, HasKey
//   Changing values    SetInt, SetString, DeleteKey, each followed by Save
//   Loading            Load, FromText: stale temporaries, reading through
//                      ReadWholeFile, odd values, moving a corrupt file aside,
//                      leaving an unreadable one alone
//   Saving             Save, Release, RetrySave, ToText, through
//                      WriteFileAtomically
#include "platform/Settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/FileAside.h"
#include "platform/engine/FileRead.h"

namespace ink {

namespace {

using Json = nlohmann::json;

constexpr const char* kFileName = "settings.json";
// Kept values are rewritten by a recursive printer; a file nested deeper than
// this is junk, and treating it as corrupt beats running out of stack.
constexpr int kMaxKeptDepth = 256;
// What happens to a value of the wrong kind once the game changes its key.
constexpr const char* kKeptBeforeOverwrite =
    "; the file is kept aside before the game writes over it";

void Warn(const std::string& message) {
    std::fprintf(stderr, "inkblade: %s\n", message.c_str());
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// A key as it appears in the file, quotes and escapes included, so that a key
// holding spaces or control characters reads unambiguously in a warning.
std::string QuotedKey(const std::string& key) {
    return Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parser messages quote the offending input, which may be binary junk.
std::string Printable(std::string text) {
    for (char& c : text) {
        if (c < 0x20 || c > 0x7e)
            c = '?';
    }
    return text;
}

std::string WithoutExceptionTag(const std::string& what) {
    const auto end = what.find("] ");
    return what.starts_with("[json.exception") && end != std::string::npos ? what.substr(end + 2)
                                                                           : what;
}

// No settings file is anywhere near this; a larger one would be read and
// rewritten whole, with a flush, on every change.
constexpr std::size_t kMaxFileBytes = file_limits::kSettings;

std::optional<int> AsInt(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX))
            return static_cast<int>(u);
    } else if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// A hand edit or an older tool may quote a number: it still means it.
std::optional<int> NumberInText(const std::string& text) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return number;
}

const char* KindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer outside the 32-bit range";
        case Json::value_t::number_float:
            return "a number with a fraction or exponent";
        case Json::value_t::boolean:
            return "true or false";
        case Json::value_t::null:
            return "null";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a value of an unknown kind";
    }
}

// Walks with an explicit stack, since the point is to avoid deep recursion.
int NestingDepth(const Json& value) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > kMaxKeptDepth)
            break;
        if (node->is_structured()) {
            for (const Json& child : *node)
                pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

// Why the bytes are no settings, or empty when `doc` holds them.
std::string ProblemWithText(const std::string& bytes, Json& doc) {
    try {
        doc = Json::parse(bytes);
    } catch (const Json::parse_error& e) {
        return "is not valid JSON (" + Printable(WithoutExceptionTag(e.what())) + ")";
    } catch (const Json::exception& e) {
        // Valid JSON past what the parser holds, such as 1e999.
        return "holds JSON the game cannot parse (" + Printable(WithoutExceptionTag(e.what())) +
               ")";
    }
    if (!doc.is_object())
        return "does not hold a JSON object {\"key\": value, ...}";
    for (const auto& [key, value] : doc.items()) {
        if (value.is_structured() && NestingDepth(value) > kMaxKeptDepth) {
            return "nests key " + QuotedKey(key) + " more than " + std::to_string(kMaxKeptDepth) +
                   " levels deep";
        }
    }
    return {};
}

// Moves a bad file out of the way with a warning; what is wrong when it had
// to stay. `target` is where a link at `file` leads: a link stays a link.
std::string SetAside(const std::filesystem::path& file, const std::filesystem::path& target,
                     const std::string& problem) {
    const KeptAside moved = MoveAside(target);
    if (moved.error) {
        Warn("settings file " + file.string() + " " + problem + ", and it cannot be moved aside (" +
             ErrnoText(moved.error) +
             "); starting from defaults, and changes are kept in memory only");
        return problem + ", and it cannot be moved aside (" + ErrnoText(moved.error) + ")";
    }
    Warn("settings file " + file.string() + " " + problem + "; kept it as " + moved.to.string() +
         " and started from defaults");
    return {};
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (folder_.empty())
        return;
    file_ = folder_ / kFileName;
    Load();
}

int SettingsStore::GetInt(std::string_view key, int absent) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return absent;
    if (const auto number = ReadInt(*it))
        return *number;
    if (std::holds_alternative<std::string>(it->second))
        WarnOnce(it->first, "holds " + Held(it->second) +
                                ", which is no whole number; it reads as " +
                                std::to_string(absent) + kKeptBeforeOverwrite);
    return absent;
}

std::string SettingsStore::GetString(std::string_view key, std::string absent) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return absent;
    if (const std::string* value = std::get_if<std::string>(&it->second))
        return *value;
    if (std::holds_alternative<int>(it->second))
        WarnOnce(it->first,
                 "holds " + Held(it->second) + ", which is no text; it reads as " +
                     Printable(Json(absent).dump(-1, ' ', false, Json::error_handler_t::replace)) +
                     kKeptBeforeOverwrite);
    return absent;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

std::optional<std::variant<int, std::string>> SettingsStore::Stored(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    if (const int* number = std::get_if<int>(&it->second))
        return *number;
    if (const std::string* text = std::get_if<std::string>(&it->second)) {
        if (const std::optional<int> number = NumberInText(*text))
            return *number;
        return *text;
    }
    return std::nullopt;
}

bool SettingsStore::GetSwitch(std::string_view key, bool absent) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return absent;
    const std::optional<int> value = ReadInt(*it);
    if (value && (*value == 0 || *value == 1))
        return *value == 1;
    // Loading has already named a value of a kind the store does not read.
    if (!std::holds_alternative<KeptJson>(it->second))
        WarnOnce(it->first, "holds " + Held(it->second) +
                                ", but it is 1 (on) or 0 (off); it reads as " +
                                (absent ? "1" : "0") + " until the setting is changed in the game");
    return absent;
}

std::optional<int> SettingsStore::ReadInt(const std::pair<const std::string, Value>& entry) const {
    if (const int* number = std::get_if<int>(&entry.second))
        return *number;
    const std::string* text = std::get_if<std::string>(&entry.second);
    if (!text)
        return std::nullopt;
    const std::optional<int> number = NumberInText(*text);
    if (number)
        WarnOnce(entry.first, "holds the text " + Held(entry.second) +
                                  "; it is read as the number " + std::to_string(*number));
    return number;
}

std::string SettingsStore::Held(const Value& value) {
    if (const int* number = std::get_if<int>(&value))
        return std::to_string(*number);
    if (const std::string* text = std::get_if<std::string>(&value))
        return Printable(Json(*text).dump(-1, ' ', false, Json::error_handler_t::replace));
    return Printable(std::get<KeptJson>(value).text);
}

void SettingsStore::WarnOnce(const std::string& key, const std::string& problem) const {
    if (!warnedKeys_.emplace(key).second)
        return;
    Warn((file_.empty() ? std::string("settings") : "settings file " + file_.string()) + ": key " +
         QuotedKey(key) + " " + problem);
}

void SettingsStore::NoteOverwrite(const Value& old, bool withInt) {
    const bool odd = std::holds_alternative<KeptJson>(old) ||
                     (withInt && std::holds_alternative<std::string>(old) &&
                      !NumberInText(std::get<std::string>(old))) ||
                     (!withInt && std::holds_alternative<int>(old));
    keepAside_ = keepAside_ || odd;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        const int* old = std::get_if<int>(&it->second);
        if (old && *old == value)
            return;
    }
    if (it != values_.end())
        NoteOverwrite(it->second, true);
    values_.insert_or_assign(std::string(key), value);
    Save();
}

void SettingsStore::SetString(std::string_view key, std::string value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        const std::string* old = std::get_if<std::string>(&it->second);
        if (old && *old == value)
            return;
    }
    if (it != values_.end())
        NoteOverwrite(it->second, false);
    values_.insert_or_assign(std::string(key), std::move(value));
    Save();
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end())
        return;
    keepAside_ = keepAside_ || std::holds_alternative<KeptJson>(it->second);
    values_.erase(it);
    Save();
}

void SettingsStore::Load() {
    std::string linkError;
    const std::filesystem::path target = WriteTarget(file_, &linkError);
    // Writes through a link leave their temporaries beside its target.
    RemoveStaleTemporaries(folder_, [](std::string_view name) { return name == kFileName; });
    if (target.parent_path() != folder_) {
        const std::string name = target.filename().string();
        RemoveStaleTemporaries(target.parent_path(),
                               [&](std::string_view temp) { return temp == name; });
    }
    if (!linkError.empty()) {
        LeaveAlone(linkError);
        return;
    }
    const FileRead read = ReadWholeFile(file_, kMaxFileBytes);
    if (read.fault == FileRead::Fault::kAbsent)
        return;  // a first start
    if (read.fault == FileRead::Fault::kUnreadable || read.fault == FileRead::Fault::kNotAFile) {
        // Nothing read means nothing known: it stays as it is.
        LeaveAlone(read.reason);
        return;
    }

    Json doc;
    const std::string problem =
        read.fault == FileRead::Fault::kTooLarge
            ? "is larger than 1 MB, far more than settings take; it counts as corrupt"
            : ProblemWithText(read.bytes, doc);
    if (!problem.empty()) {
        // Saving over a file that stayed in place would destroy what may still
        // be rescued from it by hand.
        if (const std::string stuck = SetAside(file_, target, problem); !stuck.empty())
            unusable_ = saveError_ = "settings file " + file_.string() + " " + stuck;
        return;
    }
    Take(doc, "settings file " + file_.string());
}

// Nothing read means nothing known about the file: it may hold the player's
// progress, so it is neither set aside nor written over.
void SettingsStore::LeaveAlone(const std::string& problem) {
    unusable_ = saveError_ = "settings file " + file_.string() + " " + problem;
    Warn(unusable_ + "; it is left as it is, and progress is kept in memory only");
}

void SettingsStore::Take(const nlohmann::json& doc, const std::string& source) {
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            values_.emplace(key, value.get<std::string>());
        } else if (const auto number = AsInt(value)) {
            values_.emplace(key, *number);
        } else {
            Warn(source + ": key " + QuotedKey(key) + " holds " + KindOf(value) +
                 ", which the game cannot read; it counts as absent and stays in the file"
                 " unchanged" +
                 kKeptBeforeOverwrite);
            values_.emplace(key, KeptJson{value.dump()});
        }
    }
}

SettingsStore SettingsStore::FromText(const std::string& text, std::string* problem) {
    SettingsStore store;
    Json doc;
    *problem = ProblemWithText(text, doc);
    if (problem->empty())
        store.Take(doc, "settings");
    return store;
}

std::string SettingsStore::ToText() const {
    Json doc = Json::object();
    for (const auto& [key, value] : values_) {
        if (const int* number = std::get_if<int>(&value)) {
            doc[key] = *number;
        } else if (const std::string* text = std::get_if<std::string>(&value)) {
            doc[key] = *text;
        } else {
            doc[key] = Json::parse(std::get<KeptJson>(value).text);
        }
    }
    // A string that is not UTF-8 cannot go into JSON as it is; it is written
    // with replacement characters rather than not at all.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void SettingsStore::Save() {
    if (file_.empty() || !unusable_.empty())
        return;
    if (held_ > 0) {
        heldChange_ = true;
        return;
    }
    heldChange_ = false;
    if (keepAside_ && !KeepAsideBeforeOverwrite())
        return;
    const std::string bytes = ToText();
    // The next start would set a file this large aside; the smaller one on
    // disk is the better state to keep.
    const std::string error = bytes.size() > kMaxFileBytes
                                  ? "the settings for " + file_.string() + " have grown past 1 MB"
                                  : WriteFileAtomically(file_, bytes);
    if (error.empty()) {
        if (!saveError_.empty())
            Warn("settings saved to " + file_.string() + " again");
        saveError_.clear();
        return;
    }
    // Once per spell of failures: each change retries, and would repeat it.
    if (saveError_.empty())
        Warn("cannot save settings to " + file_.string() + ": " + error +
             "; changes are kept in memory and saved with the next change that goes through");
    saveError_ = error;
}

// A value the game could not read is about to be written over: the file as
// it stands is kept first, as a corrupt one is, so a hand edit is not lost.
bool SettingsStore::KeepAsideBeforeOverwrite() {
    std::string linkError;
    const std::filesystem::path target = WriteTarget(file_, &linkError);
    std::error_code ec;
    if (!std::filesystem::exists(target, ec)) {
        keepAside_ = false;
        return true;
    }
    const KeptAside kept = CopyAside(target);
    if (kept.error) {
        const std::string error = "cannot keep a copy of " + target.string() +
                                  " before writing over a value the game could not read (" +
                                  ErrnoText(kept.error) + ")";
        if (saveError_ != error)
            Warn(error + "; changes are kept in memory");
        saveError_ = error;
        return false;
    }
    Warn("settings file " + file_.string() + " held a value the game could not read; kept it as " +
         kept.to.string() + " before writing over it");
    keepAside_ = false;
    return true;
}

void SettingsStore::Release() {
    if (--held_ == 0 && heldChange_)
        Save();
}

bool SettingsStore::RetrySave() {
    if (!saveError_.empty() || heldChange_)
        Save();
    return persistent() && saveError_.empty();
}

}  // namespace ink
