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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileRead.h"

namespace ink {

namespace {

using Json = nlohmann::json;

constexpr const char* kFileName = "settings.json";
// Kept values are rewritten by a recursive printer; a file nested deeper than
// this is junk, and treating it as corrupt beats running out of stack.
constexpr int kMaxKeptDepth = 256;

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

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames without replacing anything already there, so an earlier corrupt
// copy is never lost to a later one. 0 or the errno.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: check first, and accept the race.
    std::error_code ec;
    if (std::filesystem::exists(to, ec) || ec)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

struct MovedAside {
    int error = 0;
    std::filesystem::path to;
};

MovedAside MoveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + TimeStamp();
    MovedAside result;
    for (int n = 1; n <= 1000; ++n) {
        result.to = n == 1 ? base : base + "-" + std::to_string(n);
        result.error = RenameNoReplace(file, result.to);
        if (result.error != EEXIST)
            return result;
    }
    return result;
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
    const MovedAside moved = MoveAside(target);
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
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : absent;
}

std::string SettingsStore::GetString(std::string_view key, std::string absent) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return absent;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : absent;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

bool SettingsStore::GetSwitch(std::string_view key, bool absent) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return absent;
    const int* value = std::get_if<int>(&it->second);
    if (value && (*value == 0 || *value == 1))
        return *value == 1;
    // Loading has already named a value of a kind the store does not read.
    if (std::holds_alternative<KeptJson>(it->second) || !warnedSwitches_.emplace(key).second)
        return absent;
    const std::string held = value ? std::to_string(*value)
                                   : Json(std::get<std::string>(it->second))
                                         .dump(-1, ' ', false, Json::error_handler_t::replace);
    Warn((file_.empty() ? std::string("settings") : "settings file " + file_.string()) + ": key " +
         QuotedKey(it->first) + " holds " + Printable(held) +
         ", but it is 1 (on) or 0 (off); it reads as " + (absent ? "1" : "0") +
         " until the setting is changed in the game");
    return absent;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        const int* old = std::get_if<int>(&it->second);
        if (old && *old == value)
            return;
    }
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
    values_.insert_or_assign(std::string(key), std::move(value));
    Save();
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end())
        return;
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
                 ", which the game cannot read; it counts as absent and stays in the file "
                 "unchanged");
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
