// Fuzzes the asset loader: the bytes become a file beside the game's real
// templates and levels, loaded as a scene, as a template and as a data asset
// through the game's type registry. A broken file may only ever end in an
// AssetError with a message; anything else escaping is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "app/GameTypes.h"
#include "platform/Assets.h"
#include "platform/Fields.h"

namespace {

// A scratch asset root: the fuzzed file plus links to the real folders, so
// that references to templates and levels lead somewhere.
const std::filesystem::path& Root() {
    static const bool linked = [] {
        const std::filesystem::path assets = INKBLADE_ASSETS;
        for (const char* name : {"templates", "levels", "physics.json"})
            std::filesystem::create_symlink(assets / name, ink::fuzz::ScratchFolder() / name);
        return true;
    }();
    (void)linked;
    return ink::fuzz::ScratchFolder();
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
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Expect([](ink::AssetLibrary& l) { l.Scene("fuzz.json"); });
    Expect([](ink::AssetLibrary& l) { l.Template("fuzz.json"); });
    Expect([](ink::AssetLibrary& l) { l.Data("fuzz.json"); });
    return 0;
}
