// Fuzzes the settings file reader: the bytes become settings.json in a
// scratch folder and a SettingsStore opens it. Whatever the file holds, the
// store must start, keep a value it is given, and hand that value to the next
// store on the folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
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
    const std::filesystem::path& folder = ink::fuzz::ScratchFolder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry, ec);
    std::ofstream(folder / "settings.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    {
        ink::SettingsStore store(folder);
        // Reads of every kind, on keys that may or may not be there.
        for (const char* key : {"Level", "Win", "EnemyName", "PlayerName", ""}) {
            (void)store.GetInt(key, -1);
            (void)store.GetString(key, "absent");
            (void)store.HasKey(key);
        }
        store.SetInt("Level", 7);
        store.SetString("FuzzName", "Zoë");
    }
    ink::SettingsStore again(folder);
    Check(again.GetInt("Level", -1) == 7, "a saved int did not come back");
    Check(again.GetString("FuzzName", "") == "Zoë", "a saved string did not come back");
    return 0;
}
