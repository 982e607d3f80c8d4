// Fuzzes the settings reader and writer in memory: the bytes are read as a
// settings file's text. Whatever they hold, the store must start, keep the
// values it is given, and write a text that reads back to the same values.
// That saving reaches the disk intact is the crash test's business.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Settings.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "SettingsFuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    ink::SettingsStore store = ink::SettingsStore::FromText(
        std::string(reinterpret_cast<const char*>(data), size), &problem);
    // Reads of every kind, on keys that may or may not be there.
    for (const char* key : {"Level", "Win", "EnemyName", "PlayerName", ""}) {
        (void)store.GetInt(key, -1);
        (void)store.GetString(key, "absent");
        (void)store.HasKey(key);
    }
    store.SetInt("Level", 7);
    store.SetString("FuzzName", "Zoë");

    const std::string text = store.ToText();
    ink::SettingsStore again = ink::SettingsStore::FromText(text, &problem);
    Check(problem.empty(), "the store wrote a text it cannot read back");
    Check(again.GetInt("Level", -1) == 7, "a saved int did not come back");
    Check(again.GetString("FuzzName", "") == "Zoë", "a saved string did not come back");
    Check(again.ToText() == text, "the text changed on its way through the store");
    return 0;
}
