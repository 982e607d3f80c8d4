// The settings store: ints and strings by key that outlive the process.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace ink {

/// Keys and values in `settings.json` in a folder (the user data folder or
/// --data-dir). Every change is written at once, or, while a `Batch` is held,
/// once with the others when the last batch goes; each write is atomic: a temporary
/// file in the same folder is written, flushed and renamed over the old one,
/// and the folder is flushed, so a crash or power cut leaves the old or the
/// new state, never a mix; a linked file is written through to its target. A
/// corrupt file (read, but no settings, or past 1 MB) is moved aside under a
/// new name with a warning on standard error, and play starts from defaults.
/// One that cannot be read, or is no regular file, is left as it is and never
/// written over: play goes on in memory. Nothing is lost either way. A write
/// that fails keeps the values in memory and is tried again with the next
/// change. With an empty folder the store lives in memory only.
class SettingsStore {
public:
    /// Reads the settings file in `folder`; with an empty folder, memory only.
    explicit SettingsStore(std::filesystem::path folder = {});

    /// Holds the file's writes while it lives; the changes made meanwhile go
    /// to the file in one write when the outermost batch ends, so a result
    /// (the win flag and the level it raised) is stored whole or not at all.
    /// The scene holds one for each frame; nothing is written for a batch
    /// that changed nothing.
    class Batch {
    public:
        /// Holds `store`'s writes until this batch ends.
        explicit Batch(SettingsStore& store) : store_(store) { ++store_.held_; }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        /// Writes the held changes when this is the outermost batch.
        ~Batch() {
            // Only running out of memory throws here: the changes stay held, and
            // the next change or RetrySave writes them.
            try {
                store_.Release();
            } catch (...) {
            }
        }

    private:
        SettingsStore& store_;
    };

    /// The int under `key`, or `absent` when there is none. A string that
    /// spells a whole number ("3") reads as that number; any other kind reads
    /// as `absent`. Either is named in a warning once.
    int GetInt(std::string_view key, int absent) const;
    /// The string under `key`, or `absent` when there is none or it holds
    /// another kind (named in a warning once).
    std::string GetString(std::string_view key, std::string absent) const;
    /// Whether `key` holds a value of any kind, even one that reads as absent.
    bool HasKey(std::string_view key) const;
    /// What `key` holds as the game reads it, without a word about it: a
    /// whole number (also one spelled as text), a text, or nothing for a
    /// missing key or a kind neither reads. For code that copies progress
    /// whatever its kind.
    std::optional<std::variant<int, std::string>> Stored(std::string_view key) const;
    /// An on/off setting, stored as the int 1 or 0 (or the text "1" or "0").
    /// Any other value (a hand-edited 7 or "off") reads as `absent`, with a
    /// warning naming the key once, and stays as it is until the setting is
    /// next changed.
    bool GetSwitch(std::string_view key, bool absent) const;
    /// Stores an on/off setting as the int 1 or 0.
    void SetSwitch(std::string_view key, bool on) { SetInt(key, on ? 1 : 0); }
    /// Changing a key whose value the game could not read as its kind (a
    /// word where a number belongs, a number where a text does, a kind the
    /// store does not read) first keeps a copy of the file aside, named as a
    /// corrupt one is: a hand edit is never lost to the game's own write.
    /// Stores `value` under `key` and writes the file (or holds the write in a batch).
    void SetInt(std::string_view key, int value);
    /// Stores `value` under `key`, as SetInt does.
    void SetString(std::string_view key, std::string value);
    /// Removes `key` and what it holds, as a change.
    void DeleteKey(std::string_view key);

    /// A store in memory with what the text of a settings file holds. When the
    /// text is no settings file, the store is empty and `problem` says why
    /// (otherwise it is cleared).
    static SettingsStore FromText(const std::string& text, std::string* problem);
    /// The text that saving writes to the file for the values held now.
    std::string ToText() const;

    /// The file, empty for a store in memory.
    const std::filesystem::path& file() const { return file_; }
    /// Whether the store was given a folder to keep its values in.
    bool persistent() const { return !file_.empty(); }
    /// Why the file does not hold the values held now: why the last write
    /// failed, or why the file is not used at all; each names a file. Empty
    /// when it holds them, and always for a store in memory.
    const std::string& saveError() const { return saveError_; }
    /// Writes the values again after a failed write, or the changes a batch
    /// still holds (a file that is not used stays untouched); true when the
    /// file holds them now.
    bool RetrySave();

private:
    /// A hand-edited value of a kind the store does not read (a fraction, a
    /// bool, an int past 32 bits...), kept as JSON text so rewrites keep it.
    struct KeptJson {
        std::string text;
    };
    using Value = std::variant<int, std::string, KeptJson>;
    std::optional<int> ReadInt(const std::pair<const std::string, Value>& entry) const;
    static std::string Held(const Value& value);
    void WarnOnce(const std::string& key, const std::string& problem) const;
    void NoteOverwrite(const Value& old, bool withInt);
    bool KeepAsideBeforeOverwrite();
    void Load();
    void LeaveAlone(const std::string& problem);
    void Take(const nlohmann::json& doc, const std::string& source);
    void Save();
    void Release();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    /// Set when the file is not to be written: what is wrong with it.
    std::string unusable_;
    std::string saveError_;
    /// Batches alive now, and whether a change waits for the last to end.
    int held_ = 0;
    bool heldChange_ = false;
    /// Keys whose odd value has been warned about.
    mutable std::set<std::string, std::less<>> warnedKeys_;
    /// Set when a change wrote over a value the game could not read: the
    /// file is kept aside before the next write.
    bool keepAside_ = false;
};

}  // namespace ink
