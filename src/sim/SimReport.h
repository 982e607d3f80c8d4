// The figures of a batch of simulated matches: one row per level, printed as
// a table, written as CSV and drawn as an SVG bar chart of the win rate.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ink {

enum class MatchOutcome { Win, Loss, Stall };

/// What one simulated match came to.
struct MatchResult {
    int index = 0;
    int level = 0;  ///< 1-based
    MatchOutcome outcome = MatchOutcome::Stall;
    /// Game seconds from the start button to the game over (the cap for a stall).
    double seconds = 0.0;
    /// Drawn joints that were not connected to the sword base when the match began.
    int detached = 0;
    /// Health left at the end; a fighter who falls off the ground ends at 0.
    int playerHealth = 0;
    int enemyHealth = 0;
    /// A body's position or velocity stopped being a finite number, or it left
    /// the bounds any body can reach: the physics went wrong.
    bool runaway = false;
    /// Game overs seen, the first and any in the seconds played on after it;
    /// more than one means the match told the player two results.
    int results = 0;
    /// How far along the ground the loser's body lay, once it had come to
    /// rest, from where it died; below 0 when it did not die over ground (it
    /// fell off, or nobody died).
    double travel = -1.0;
    /// The loser died over ground, and its body then fell off the stage.
    bool fellOff = false;
    /// The ground under where the loser died was level for 3 units either side.
    bool flatGround = false;
    /// The loser lost because no ground was found under it, not to its health.
    bool loserFell = false;
    /// Game seconds the living enemy stood still past its stage borders.
    double enemyIdleSeconds = 0.0;
    /// The most a living fighter's head rose above its standing height, and
    /// whether it stayed too high for too long: a fighter off the ground.
    double headRise = 0.0;
    bool headRose = false;
    /// Physics steps the match's scene played, from its load to the end of
    /// the play-on: what the match cost the physics.
    long steps = 0;
    bool diedOnStage() const { return travel >= 0.0; }
};

/// One pipe line per result, and back.
std::string EncodeResult(const MatchResult& r);
bool DecodeResult(const std::string& line, MatchResult* out);

struct LevelRow {
    int level = 0;
    int matches = 0;
    int wins = 0;
    int losses = 0;
    int stalls = 0;
    /// Over every match of the level, stalls counted at the cap.
    double medianSeconds = 0.0;
    int detachedTotal = 0;
    int runaways = 0;
    /// Matches with more than one result.
    int doubleResults = 0;
    /// How the decided matches ended: the enemy or the player cut down (its
    /// health spent) or fallen off (no ground found under it).
    int enemyCutDown = 0;
    int enemyFellOff = 0;
    int playerCutDown = 0;
    int playerFellOff = 0;
    /// Over every match: duel seconds, the enemy's idle seconds among them,
    /// matches with a fighter off the ground and the highest rise of a head.
    double duelSeconds = 0.0;
    double enemyIdleSeconds = 0.0;
    int headRises = 0;
    double highestRise = 0.0;
    double idleShare() const { return duelSeconds > 0.0 ? enemyIdleSeconds / duelSeconds : 0.0; }
    double detachedPerMatch() const {
        return matches ? static_cast<double>(detachedTotal) / matches : 0.0;
    }
    double winRate() const { return matches ? static_cast<double>(wins) / matches : 0.0; }
};

/// Rows for the levels that were played, in level order.
std::vector<LevelRow> Summarize(const std::vector<MatchResult>& results);

std::string TableText(const std::vector<LevelRow>& rows);
/// How far the bodies of fighters who died over ground came to rest from
/// where they died (the median and the largest, over the whole batch), and
/// how many fell off the stage.
std::string TravelText(const std::vector<MatchResult>& results);
/// A line for each kind of failed match (a runaway body, two results, a head
/// that rose off the ground), with their count and the first few matches by
/// number; empty when none failed.
std::string FailureText(const std::vector<MatchResult>& results);
std::string CsvText(const std::vector<LevelRow>& rows);
/// One line per match, in match order.
std::string MatchCsvText(const std::vector<MatchResult>& results);
/// The table of one policy's rows: per level its win rate, median duel,
/// how the matches ended (as shares of the level's matches) and its stalls.
std::string EndingsText(const char* policy, const std::vector<LevelRow>& rows);
/// The header of PolicyCsvLines' lines.
std::string PolicyCsvHeader();
/// A line per level of one policy and stroke style, for sim_policies.csv.
std::string PolicyCsvLines(const char* policy, const char* style,
                           const std::vector<LevelRow>& rows);
/// A bar per level of its win rate, with the level and the rate written by it.
std::string SvgChart(const std::vector<LevelRow>& rows);

}  // namespace ink
