// The table of broken input run through the real game: a case names the
// files to write into a fresh folder, the arguments, and the message a plain
// refusal must give (a non-zero exit, never a signal or a time-out).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {

using Json = nlohmann::json;

struct BrokenInput {
    std::string name;
    /// Files to write, by name under the case's folder; "{dir}" in them as in `args`.
    std::vector<std::pair<std::string, std::string>> files;
    /// The game's arguments; "{dir}" stands for the case's folder.
    std::string args;
    /// What the message must say.
    std::string message;
    /// Copy the game's assets/ into the case's folder first; `files` then replace theirs.
    bool gameAssets = false;
    /// A shell command run before the game, for what files cannot hold (a
    /// FIFO, a link); "{dir}" as in `args`.
    std::string setup = {};
};

// A match started and won, for scenes that break at its end.
inline const char* const kWin = R"([{"frame": 5, "call": "UIManager.ShowStartButton"},
    {"frame": 10, "click": "Canvas/Menu/StartButton"},
    {"frame": 30, "call": "GameManager.GameOver", "arg": true}])";
inline const char* const kGame = "--headless --frames 60 --assets {dir}";

/// The game's scene.json after `edit`, as text.
template <class Edit>
inline std::string GameScene(Edit edit) {
    Json scene = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/scene.json"));
    edit(scene);
    return scene.dump(1);
}

/// The game's template `file` with `field` of the `type` component on the
/// object at `path` below its root ("" for the root) set to `value`.
inline std::pair<std::string, std::string> TemplateWith(const std::string& file,
                                                        const std::string& path,
                                                        const std::string& type,
                                                        const std::string& field,
                                                        const Json& value) {
    Json root = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/" + file));
    Json* object = &root;
    for (std::size_t from = 0; from < path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, slash - from);
        for (Json& child : (*object)["children"])
            if (child["name"] == name)
                object = &child;
        from = slash + 1;
    }
    for (Json& c : (*object)["components"])
        if (c["type"] == type)
            c[field] = value;
    return {file, root.dump(1)};
}

/// `text` with "{dir}" replaced by `dir`.
inline std::string WithDir(std::string text, const std::string& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at))
        text.replace(at, 5, dir);
    return text;
}

/// Writes the case's files, runs the game and checks the refusal.
inline void ExpectRefused(const BrokenInput& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.gameAssets)
        std::filesystem::copy(INKBLADE_ASSETS, dir.path(),
                              std::filesystem::copy_options::recursive);
    for (const auto& [name, text] : c.files)
        dir.Write(name, WithDir(text, dir.path().string()));
    if (!c.setup.empty()) {
        ASSERT_EQ(RunCommand(WithDir(c.setup, dir.path().string())).exitCode, 0) << c.setup;
    }
    // A hang is a failure, not a stuck test run.
    const RunResult r = RunCommand("timeout -s KILL 120 " + std::string(INKBLADE_BINARY) + " " +
                                   WithDir(c.args, dir.path().string()));
    EXPECT_GE(r.exitCode, 1) << r.output;
    EXPECT_LE(r.exitCode, 2) << "not a signal or a time-out: " << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(WithDir(c.message, dir.path().string())));
}

}  // namespace ink::test
