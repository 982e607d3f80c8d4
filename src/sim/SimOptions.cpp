// The words of `inkblade sim`.
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/Sim.h"

namespace ink {

namespace {

// Inclusive limit for --jobs: 256 passes and 257 is refused. The refusal message is built from
// this constant too, so check and text move together.
constexpr int kMaxJobs = 256;
/// A batch past this takes days even on many cores; its results alone would
/// fill the memory long before the ints that count matches run out.
constexpr int kMaxMatches = 1000000;

// Succeeds when the whole text is one number. from_chars stops at the first character it cannot
// use, so "12x" gives no error but ends early, and the end check turns it down. By then out
// already holds 12, so a caller must drop the value on false. Leading spaces and a plus sign are
// refused, as is empty text.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The order here is the order in which "all" plays the policies. ParseChoice finds words by
// walking this list, so a policy left out of it cannot be chosen on the command line.
constexpr SimPolicy kPolicies[] = {SimPolicy::Idle, SimPolicy::Scripted, SimPolicy::Eager,
                                   SimPolicy::Cautious, SimPolicy::Hold};

}  // namespace

// These names are also the words --policy accepts, since ParseChoice compares against them. A
// policy without a case of its own falls to the default and answers to "scripted", so a new one
// needs a case here as well as an entry in kPolicies.
const char* PolicyName(SimPolicy policy) {
    switch (policy) {
        case SimPolicy::Idle:
            return "idle";
        case SimPolicy::Eager:
            return "eager";
        case SimPolicy::Cautious:
            return "cautious";
        case SimPolicy::Hold:
            return "hold";
        default:
            return "scripted";
    }
}

// The limit of 1000000 is typed out in this text and does not follow kMaxMatches; change both
// together.
const char* SimUsage() {
    return "usage: inkblade sim --matches N --seed S [--level L] [--strokes random|FILE]\n"
           "                    [--policy P] [--stroke-style S] [--jobs J] [--out DIR]\n"
           "                    [--assets DIR] [--match I [--trace S]]\n"
           "  --matches N      matches to play, 1 to 1000000\n"
           "  --seed S         seed of the whole batch; match i gets its own seed from it\n"
           "  --level L        play only level L (1-based); default: every level in turn;\n"
           "                   one past the last: the game's mix for levels beyond its list\n"
           "  --strokes FILE   a JSON list of strokes, each a list of [x, y] offsets from the\n"
           "                   sword base, used in turn (default random: one made per match)\n"
           "  --policy P       how the player fights: idle (a straight stroke, never steers),\n"
           "                   scripted (default), eager (never backs off), cautious (keeps\n"
           "                   its distance, lunges when the opponent retreats), hold (the\n"
           "                   drag held forward throughout), or all; a comma-separated list\n"
           "                   plays each in turn on the same matches, its files in DIR/POLICY\n"
           "  --stroke-style S the made-up strokes: bent (default), straight, curved, hooked,\n"
           "                   attachments (through the level's attachments), stub (at most\n"
           "                   10 joints), mixed, or all but mixed; a comma-separated list\n"
           "                   plays each with each policy, its files in DIR[/POLICY]/STYLE\n"
           "  --jobs J         worker processes (default 1); results do not depend on it\n"
           "  --out DIR        where sim.csv, sim_matches.csv, sim.svg and sim_policies.csv\n"
           "                   go (default .)\n"
           "  --assets DIR     the asset folder\n"
           "  --match I        play only match I of the batch (0-based), as it plays in it\n"
           "  --trace S        with --match: print the duel's state every S game seconds\n"
           "  --help           print this and exit\n"
           "Exits with 1 when a body's position went wrong (not a number, or flung far), a\n"
           "match gave more than one result, or a living fighter's head rose more than 3\n"
           "units above standing for over half a second.\n";
}

namespace {

/// The words of a comma-separated list, in order.
std::vector<std::string_view> Words(std::string_view list) {
    // The words are views into the caller's text, which must outlive them. Empty words are kept:
    // "idle,,hold" gives three, the middle one empty.
    std::vector<std::string_view> words;
    for (std::size_t from = 0;;) {
        const std::size_t comma = list.find(',', from);
        // On the last word comma is npos, so the count is huge and substr cuts it at the end of
        // the list.
        words.push_back(list.substr(from, comma - from));
        if (comma == std::string_view::npos)
            return words;
        from = comma + 1;
    }
}

/// --policy and --stroke-style: "all", or a comma-separated list of known
/// words, each played in the order given. Returns what is wrong with the
/// value, or nothing.
std::string ParseChoice(std::string_view arg, std::string_view list, SimOptions& o) {
    if (arg == "--policy") {
        // Clearing first makes a repeated option replace the earlier one instead of adding to it.
        o.policies.clear();
        for (std::string_view word : Words(list)) {
            // A size that has not grown after the loop shows that the word matched nothing: "all"
            // adds five policies, "eager" one, "eagre" none. Duplicates stay, so "idle,idle" plays
            // idle twice.
            const std::size_t before = o.policies.size();
            for (SimPolicy p : kPolicies)
                if (word == "all" || word == PolicyName(p))
                    o.policies.push_back(p);
            if (o.policies.size() == before)
                return "--policy needs idle, scripted, eager, cautious, hold or all, not " +
                       std::string(word);
        }
        return {};
    }
    o.strokeStyles.clear();
    for (std::string_view word : Words(list)) {
        if (word == "all") {
            const std::vector<StrokeStyle> every = EveryStrokeStyle();
            o.strokeStyles.insert(o.strokeStyles.end(), every.begin(), every.end());
            continue;
        }
        const auto style = StrokeStyleNamed(word);
        if (!style)
            return "--stroke-style needs one of " + std::string(StrokeStyleNames()) +
                   " or all, not " + std::string(word);
        o.strokeStyles.push_back(*style);
    }
    return {};
}

/// What is wrong with options that each read well but not together, or nothing.
std::string ConflictIn(const SimOptions& o) {
    // Match numbers count from 0, so with --matches 5 the last one is 4 and --match 5 is refused.
    // A negative only stands for no --match. This has to run after ParseSimOptions has worked out
    // matches from --match.
    if (o.only >= o.matches)
        return "--match must be below --matches";
    if (o.trace > 0.0 && o.only < 0)
        return "--trace needs --match";
    // The length of the list decides, not the word "all": "idle,eager" is turned down here as
    // well.
    if (o.only >= 0 && o.policies.size() > 1)
        return "--match plays one policy: --policy all cannot go with it";
    if (o.only >= 0 && o.strokeStyles.size() > 1)
        return "--match plays one stroke style: --stroke-style all cannot go with it";
    return {};
}

}  // namespace

// Ask this before ParseSimOptions, which does not know --help and would report it as an unknown
// option. Every word is looked at, even one standing where a value belongs.
bool AsksForHelp(int argc, const char* const* argv) {
    for (int i = 0; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h")
            return true;
    return false;
}

// Reads the words as pairs of option and value, stopping at the first problem, which goes to
// *error. argv[0] must already be an option, not the program's name. Checks across options come
// after the loop, and the stroke file is loaded last, so it is not opened when another option is
// wrong.
std::optional<SimOptions> ParseSimOptions(int argc, const char* const* argv, std::string* error) {
    SimOptions o;
    // Flags rather than values record what was given, since 0 is a seed like any other.
    bool haveMatches = false, haveSeed = false;
    std::string strokes = "random";
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option where a value should be is a value left out.
        const char* v = i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")
                            ? argv[i + 1]
                            : nullptr;
        auto fail = [&](const std::string& problem) {
            *error = problem;
            return std::nullopt;
        };
        if (arg != "--matches" && arg != "--seed" && arg != "--level" && arg != "--strokes" &&
            arg != "--jobs" && arg != "--out" && arg != "--assets" && arg != "--match" &&
            arg != "--trace" && arg != "--policy" && arg != "--stroke-style")
            return fail("unknown option " + std::string(arg));
        // Steps over the value. When v is null this may skip the next option instead, which does
        // no harm because each branch below fails on a null v.
        ++i;
        if (arg == "--matches") {
            if (!v || !ParseNumber(v, o.matches) || o.matches < 1 || o.matches > kMaxMatches)
                return fail("--matches needs a number from 1 to " + std::to_string(kMaxMatches));
            haveMatches = true;
        } else if (arg == "--seed") {
            if (!v || !ParseNumber(v, o.seed))
                return fail("--seed needs a whole number");
            haveSeed = true;
        } else if (arg == "--level") {
            if (!v || !ParseNumber(v, o.level) || o.level < 1)
                return fail("--level needs a level number from 1");
        } else if (arg == "--jobs") {
            if (!v || !ParseNumber(v, o.jobs) || o.jobs < 1 || o.jobs > kMaxJobs)
                return fail("--jobs needs a number of workers from 1 to " +
                            std::to_string(kMaxJobs));
        } else if (arg == "--match") {
            // The top number is 999999, so that only + 1, used below as the batch size, stays
            // within kMaxMatches.
            if (!v || !ParseNumber(v, o.only) || o.only < 0 || o.only >= kMaxMatches)
                return fail("--match needs a match number from 0 to " +
                            std::to_string(kMaxMatches - 1));
        } else if (arg == "--trace") {
            // from_chars also reads "nan" and "inf". The negated comparison catches the first,
            // since NaN compares false with everything, and isfinite the second.
            if (!v || !ParseNumber(v, o.trace) || !(o.trace > 0.0) || !std::isfinite(o.trace))
                return fail("--trace needs a number of seconds above 0");
        } else if (!v || !*v) {
            // Stands ahead of the remaining branches so that they can all use v as text that is
            // neither null nor empty.
            return fail(std::string(arg) + " needs a value");
        } else if (arg == "--strokes") {
            // Only the name is kept for now. The word "random" means no file, so a file of that
            // name has to be given as ./random.
            strokes = v;
        } else if (arg == "--policy" || arg == "--stroke-style") {
            if (const std::string problem = ParseChoice(arg, v, o); !problem.empty())
                return fail(problem);
        } else {
            // From the working directory: the asset loader resolves relative names
            // against the asset folder.
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(v, ec);
            (arg == "--out" ? o.out : o.assets) = ec ? std::filesystem::path(v) : absolute;
        }
    }
    // --match 7 alone makes a batch of 8, the smallest that contains it. MatchSeed does not look
    // at the batch size, so the match gets the same seed as in a larger batch.
    if (o.only >= 0 && !haveMatches)
        o.matches = o.only + 1;
    if (!haveMatches && o.only < 0) {
        *error = "--matches is needed";
        return std::nullopt;
    }
    if (const std::string problem = ConflictIn(o); !problem.empty()) {
        *error = problem;
        return std::nullopt;
    }
    // front() needs a list that is not empty. ParseChoice keeps to that for policies: Words
    // returns at least one word, and each word adds a policy or ends in an error.
    o.policy = o.policies.front();
    o.strokeStyle = o.strokeStyles.front();
    if (!haveSeed) {
        *error = "--seed is needed";
        return std::nullopt;
    }
    if (strokes != "random") {
        auto loaded = LoadStrokes(strokes, error);
        if (!loaded)
            return std::nullopt;
        o.strokes = std::move(*loaded);
    }
    return o;
}

// Depends on nothing but its two arguments, so a match has the same seed whichever worker plays
// it. The index + 1 matters for seed 0: without it match 0 would start from z = 0, which the steps
// below leave at 0. Overflow is intended, as unsigned arithmetic wraps modulo 2^64.
std::uint64_t MatchSeed(std::uint64_t seed, int index) {
    // SplitMix64 of the pair: neighbouring matches get unrelated seeds.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull * (static_cast<std::uint64_t>(index) + 1);
    // Both multipliers are odd and each step can be undone, so two different indices under one
    // seed never end on the same value.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace ink
