/*
 * Turns the words of the command line into a CommandLine, or into an error message for the first
 * thing wrong. ParseCommandLine walks the words once and offers each to ReadSessionOption, then to
 * ReadWindowOption if the first does not know it; whichever takes it pulls the option's values
 * from the same Words cursor. Conflicts between options are checked only after the last word, so
 * the order they are given in does not matter.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <utility>

namespace ink {

namespace {

// Succeeds only if the whole text is one number. Empty text, a leading space or a plus sign fail
// in from_chars, and "12x" fails the end check, though `out` then already holds 12. A number too
// large for T fails and leaves `out` as it was.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

/// Seconds of game time: from_chars also reads "nan" and "inf", which no
/// clock reaches.
bool ParseSeconds(std::string_view text, double& out) {
    return ParseNumber(text, out) && std::isfinite(out);
}

/// From the working directory at launch, so that a path means the same
/// wherever it is used: the asset loader resolves relative names against the
/// asset folder.
std::filesystem::path FromWorkingDirectory(const char* path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If the working directory cannot be read, the path is passed on as it was typed.
    return ec ? std::filesystem::path(path) : absolute;
}

}  // namespace

// The defaults and limits named here are plain text that nothing ties to the parser, so a changed
// option needs its line changed too. ParseCommandLine has no case for the word "sim" and would
// call it an unknown option.
const char* Usage() {
    return "usage: inkblade [--headless] [--scene FILE] [--seed N] [--frames N]\n"
           "                [--script FILE] [--data-dir DIR] [--assets DIR] [--trace SECONDS]\n"
           "                [--screenshot-after SECONDS FILE] [--quit-after SECONDS] [--stats]\n"
           "                [--size WIDTHxHEIGHT] [--msaa N] [--replay FILE] [--record FILE]\n"
           "  --headless       run without a window at 60 frames per second of game time\n"
           "  --scene FILE     load this scene file instead of assets/scene.json\n"
           "  --seed N         seed of the random source (headless: 1 by default;\n"
           "                   the window draws one at launch)\n"
           "  --frames N       frames to run headless (default 600, 10 s)\n"
           "  --script FILE    scripted pointer input (JSON list of timed events)\n"
           "  --data-dir DIR   folder for settings and progress\n"
           "  --assets DIR     the asset folder\n"
           "  --trace SECONDS  print the fighters' state every so many seconds\n"
           "  --screenshot-after SECONDS FILE  write a PNG of the window (may be repeated)\n"
           "  --quit-after SECONDS  close the window after so much game time\n"
           "  --stats          print frame times (whole frame, logic, physics, drawing)\n"
           "                   every few seconds\n"
           "  --size WxH       the window's size at start (default 1280x720, upright on an\n"
           "                   upright screen)\n"
           "  --msaa N         multisampling: 0 (off), 2, 4 (default), 8 or 16 samples\n"
           "  --replay FILE    play a recorded session back (every frame of it)\n"
           "  --record FILE    record the session to FILE (the window records every\n"
           "                   session to replays/ in the data folder unless told here)\n"
           "  --version        print the game's version\n"
           "In the window, F12 writes a screenshot to the data folder and Escape pauses.\n"
           "\n"
           "       inkblade sim --matches N --seed S [options]\n"
           "plays many headless matches with a simulated player and sums them up per level;\n"
           "inkblade sim --help lists its options.\n";
}

namespace {

/// The words of the command line, read one option at a time.
class Words {
public:
    Words(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
    // Steps before it reads, so argv[0], the program's name, is skipped; word() may be called only
    // after this has returned true.
    bool Next() { return ++i_ < argc_; }
    std::string_view word() const { return argv_[i_]; }
    /// The option's value, or nullptr when it is left out: an option where
    /// its value should be is a value left out, not a file named "--headless".
    const char* Value() {
        // Only a double dash marks the next option: the -1 of "--trace -1" is handed over, and the
        // range check there refuses it. An empty word counts as left out. The cursor moves only
        // when a value is returned.
        if (i_ + 1 >= argc_ || std::string_view(argv_[i_ + 1]).starts_with("--") || !*argv_[i_ + 1])
            return nullptr;
        return argv_[++i_];
    }

private:
    int argc_;
    const char* const* argv_;
    int i_ = 0;
};

// Unknown means that neither the cursor nor the error was touched, so another reader may try the
// same word; Failed means that the error is set.
enum class Read { Taken, Failed, Unknown };

/// The options only the window takes.
Read ReadWindowOption(std::string_view arg, Words& words, CommandLine& cl, std::string* error) {
    auto fail = [&](const char* message) {
        *error = message;
        return Read::Failed;
    };
    if (arg == "--screenshot-after") {
        const char* seconds = words.Value();
        // Must come after SECONDS is taken. If that was left out, the cursor has not moved, and
        // this call meets the same word and gives nullptr as well.
        const char* file = words.Value();
        double at = 0;
        if (!seconds || !file || !ParseSeconds(seconds, at) || at < 0)
            return fail("--screenshot-after needs SECONDS and a FILE");
        // Kept in the order given, not sorted by time.
        cl.screenshots.push_back({at, FromWorkingDirectory(file)});
    } else if (arg == "--quit-after") {
        const char* v = words.Value();
        // Parsed straight into `cl`, so a refused number may stay there; ParseCommandLine drops
        // the whole `cl` on a failure.
        if (!v || !ParseSeconds(v, cl.quitAfter) || cl.quitAfter <= 0)
            return fail("--quit-after needs a number of seconds above 0");
    } else if (arg == "--stats") {
        cl.stats = true;
    } else if (arg == "--msaa") {
        const char* v = words.Value();
        if (!v || !ParseNumber(v, cl.msaa) ||
            (cl.msaa != 0 && cl.msaa != 2 && cl.msaa != 4 && cl.msaa != 8 && cl.msaa != 16))
            return fail("--msaa needs 0, 2, 4, 8 or 16 samples");
    } else if (arg == "--size") {
        const char* v = words.Value();
        // A missing value becomes empty text, which has no 'x' and so fails with the same message
        // as a malformed one.
        const std::string_view text = v ? v : "";
        const auto x = text.find('x');
        // "1280x720" splits at index 4 into "1280" and "720". A second 'x', as in "64x64x64",
        // stays in the height and makes ParseNumber refuse it.
        if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), cl.width) ||
            !ParseNumber(text.substr(x + 1), cl.height) || cl.width < 64 || cl.height < 64)
            return fail("--size needs WIDTHxHEIGHT, for example 1280x720");
        cl.sizeGiven = true;
    } else {
        return Read::Unknown;
    }
    return Read::Taken;
}

/// The options of every run: what it plays, from where, and for how long.
Read ReadSessionOption(std::string_view arg, Words& words, CommandLine& cl, std::string* error) {
    auto fail = [&](std::string message) {
        *error = std::move(message);
        return Read::Failed;
    };
    if (arg == "--headless") {
        cl.headless = true;
    } else if (arg == "--help" || arg == "-h") {
        // Only noted: parsing goes on, so a bad option after --help still ends in an error.
        cl.help = true;
    } else if (arg == "--version") {
        cl.version = true;
    } else if (arg == "--replay" || arg == "--record") {
        const char* v = words.Value();
        if (!v)
            return fail(std::string(arg) + " needs a file");
        (arg == "--replay" ? cl.replay : cl.record) = FromWorkingDirectory(v);
    } else if (arg == "--scene" || arg == "--script" || arg == "--data-dir" || arg == "--assets") {
        const char* v = words.Value();
        if (!v)
            return fail(std::string(arg) + " needs a path");
        (arg == "--scene"      ? cl.scene
         : arg == "--script"   ? cl.script
         : arg == "--data-dir" ? cl.dataDir
                               : cl.assets) = FromWorkingDirectory(v);
    } else if (arg == "--seed") {
        const char* v = words.Value();
        // Unsigned, so "-1" is refused rather than wrapped round to a huge seed.
        std::uint64_t seed = 0;
        if (!v || !ParseNumber(v, seed))
            return fail("--seed needs a whole number");
        cl.seed = seed;
    } else if (arg == "--trace") {
        const char* v = words.Value();
        if (!v || !ParseSeconds(v, cl.trace) || cl.trace <= 0)
            return fail("--trace needs a number of seconds above 0");
    } else if (arg == "--frames") {
        const char* v = words.Value();
        if (!v || !ParseNumber(v, cl.frames) || cl.frames < 0)
            return fail("--frames needs a number of frames, 0 or more");
    } else {
        return Read::Unknown;
    }
    return Read::Taken;
}

}  // namespace

// Gives nothing, with `error` set, at the first bad word or on a conflict; on success `error` is
// left alone. An option given twice keeps its last value, except --screenshot-after, which adds
// up.
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string* error) {
    CommandLine cl;
    // The first option that only the window takes: headless, it would do nothing.
    std::string windowOption;
    for (Words words(argc, argv); words.Next();) {
        const std::string_view arg = words.word();
        Read read = ReadSessionOption(arg, words, cl, error);
        if (read == Read::Unknown) {
            read = ReadWindowOption(arg, words, cl, error);
            if (read == Read::Taken && windowOption.empty())
                windowOption = arg;
        }
        // The readers write no message for a word they do not know; after Failed, the reader's own
        // message stands.
        if (read == Read::Unknown)
            *error = "unknown option " + std::string(arg);
        if (read != Read::Taken)
            return std::nullopt;
    }
    // Waits for the end of the loop because --headless may follow the window option: "--stats
    // --headless" is refused just like "--headless --stats".
    if (cl.headless && !windowOption.empty()) {
        *error = windowOption + " is for the window; a --headless run has none";
        return std::nullopt;
    }
    if (!cl.replay.empty() && !cl.script.empty()) {
        *error = "--replay plays recorded input; it cannot take a --script as well";
        return std::nullopt;
    }
    return cl;
}

}  // namespace ink
