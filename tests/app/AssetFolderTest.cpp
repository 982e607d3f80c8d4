// Where the game finds its assets from its own folder: installed under a
// prefix, or in a build tree wherever that tree has been moved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AssetFolder.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

TEST(AssetFolder, TheFirstPlaceWithASceneWinsAndNoneNamesEveryPlaceLookedIn) {
    TempDir dir;
    // A prefix as installed, and a source tree with its build folder in it.
    dir.Write("usr/share/inkblade/assets/scene.json", "{}");
    std::filesystem::create_directories(dir.path() / "usr/bin");
    dir.Write("tree/assets/scene.json", "{}");
    std::filesystem::create_directories(dir.path() / "tree/build/release");
    const std::vector<std::filesystem::path> places = {"../share/inkblade/assets", "../../assets"};
    struct Case {
        std::string binaryFolder;
        std::string found;  ///< relative to the temporary folder; empty: none
    };
    const Case cases[] = {
        {"usr/bin", "usr/share/inkblade/assets"},
        {"tree/build/release", "tree/assets"},
        {"tree", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binaryFolder);
        std::string error;
        const auto folder = FindAssetFolder(dir.path() / c.binaryFolder, places, &error);
        if (c.found.empty()) {
            EXPECT_TRUE(folder.empty());
            EXPECT_THAT(error, HasSubstr((dir.path() / "share/inkblade/assets").string()));
            EXPECT_THAT(error, HasSubstr("give the asset folder with --assets DIR"));
        } else {
            EXPECT_EQ(folder, dir.path() / c.found) << error;
        }
    }

    // A folder named scene.json is no scene.
    std::filesystem::create_directories(dir.path() / "odd/share/inkblade/assets/scene.json");
    std::string error;
    EXPECT_TRUE(FindAssetFolder(dir.path() / "odd/bin", places, &error).empty());
}

}  // namespace
}  // namespace ink::test
