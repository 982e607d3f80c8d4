// Fuzzes the asset loader: the bytes become a file beside the game's real
// templates and levels, loaded as a scene, as a template and as a data asset
// through the game's type registry. A broken file may only ever end in an
// AssetError with a message; anything else escaping is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameTypes.h"
#include "platform/Assets.h"
#include "platform/Fields.h"

namespace {

/// The scratch folder, removed when the run ends.
std::filesystem::path& Scratch() {
    static std::filesystem::path folder;
    return folder;
}

// A scratch asset root: the fuzzed file plus links to the real folders, so
// that references to templates and levels lead somewhere.
const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "inkblade-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        Scratch() = pattern;
        // libFuzzer ends a bounded run with exit(), which runs this.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        const std::filesystem::path folder = pattern;
        const std::filesystem::path assets = INKBLADE_ASSETS;
        for (const char* name : {"templates", "levels", "physics.json"})
            std::filesystem::create_symlink(assets / name, folder / name);
        return folder;
    }();
    return root;
}

template <class Load>
void Expect(Load load) {
    ink::AssetLibrary library(Root(), ink::GameTypes());
    try {
        load(library);
    } catch (const ink::AssetError& e) {
        if (std::string(e.what()).empty()) {
            std::fprintf(stderr, "AssetFuzz: an asset error without a message\n");
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(Root() / "fuzz.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), size);
    Expect([](ink::AssetLibrary& l) { l.Scene("fuzz.json"); });
    Expect([](ink::AssetLibrary& l) { l.Template("fuzz.json"); });
    Expect([](ink::AssetLibrary& l) { l.Data("fuzz.json"); });
    return 0;
}
