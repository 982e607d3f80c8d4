/*
 * Turns match results into text: the line a worker sends to its parent, and the tables, CSV and
 * SVG that describe a batch. EncodeResult and DecodeResult are two halves of one format and must
 * change together. Summarize folds the matches into rows per level, which the table, chart and
 * per-level CSV functions take, while TravelText, FailureText and MatchCsvText read the matches
 * themselves. Nothing is kept between calls and no file is written here; the functions hand back
 * strings.
 */
#include "sim/SimReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace ink {

namespace {

// DecodeResult reads these same letters back. Whatever is neither a win nor a loss becomes 's'.
char OutcomeLetter(MatchOutcome o) {
    return o == MatchOutcome::Win ? 'w' : o == MatchOutcome::Loss ? 'l' : 's';
}

// Takes its own copy because it sorts. An even count gives the mean of the two middle values: 1,
// 3, 4, 10 gives 3.5. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The result is cut at 255 characters without notice, so longer text has to be put together from
// several calls. The arguments go through C varargs: each must match its conversion exactly, and a
// string must be passed as a char pointer.
std::string Format(const char* format, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

// Writes 17 fields in the order DecodeResult scans them, with flags as 0 or 1. A new field has to
// be added to both formats and to the count checked there; the 17 in %.17g is a number of digits
// and has nothing to do with it. At its widest the line takes about 205 characters, which fits
// Format's buffer.
std::string EncodeResult(const MatchResult& r) {
    // Every digit a double has: the parent reads back the very value the worker
    // measured, so a match played alone writes the same line as in a batch. At
    // four decimals a travel such as 0.43949 came back as 0.4395 and was then
    // written as 0.440, where the match played alone wrote 0.439.
    return Format("%d %d %c %.17g %d %d %d %d %d %.17g %d %d %d %.17g %.17g %d %ld\n", r.index,
                  r.level, OutcomeLetter(r.outcome), r.seconds, r.detached, r.playerHealth,
                  r.enemyHealth, r.runaway ? 1 : 0, r.results, r.travel, r.fellOff ? 1 : 0,
                  r.flatGround ? 1 : 0, r.loserFell ? 1 : 0, r.enemyIdleSeconds, r.headRise,
                  r.headRose ? 1 : 0, r.steps);
}

// Fills a local result and copies it out at the end, so *out is unchanged when the line is
// refused. The flags pass through ints because sscanf has no conversion for bool.
bool DecodeResult(const std::string& line, MatchResult* out) {
    char letter = 0;
    int runaway = 0, fellOff = 0, flat = 0, loserFell = 0, rose = 0;
    MatchResult r;
    // sscanf returns how many fields it filled. A line that breaks off after the travel gives 10,
    // not 17, and is refused.
    if (std::sscanf(line.c_str(), "%d %d %c %lf %d %d %d %d %d %lf %d %d %d %lf %lf %d %ld",
                    &r.index, &r.level, &letter, &r.seconds, &r.detached, &r.playerHealth,
                    &r.enemyHealth, &runaway, &r.results, &r.travel, &fellOff, &flat, &loserFell,
                    &r.enemyIdleSeconds, &r.headRise, &rose, &r.steps) != 17)
        return false;
    r.headRose = rose != 0;
    r.loserFell = loserFell != 0;
    r.flatGround = flat != 0;
    r.runaway = runaway != 0;
    r.fellOff = fellOff != 0;
    if (letter == 'w')
        r.outcome = MatchOutcome::Win;
    else if (letter == 'l')
        r.outcome = MatchOutcome::Loss;
    else if (letter == 's')
        r.outcome = MatchOutcome::Stall;
    else
        return false;
    *out = r;
    return true;
}

// The map keeps the rows sorted by level and has none for a level that was not played. The lengths
// are gathered beside the rows because a median needs every value, not a running sum.
std::vector<LevelRow> Summarize(const std::vector<MatchResult>& results) {
    std::map<int, LevelRow> rows;
    std::map<int, std::vector<double>> lengths;
    for (const MatchResult& r : results) {
        LevelRow& row = rows[r.level];
        row.level = r.level;
        ++row.matches;
        // A comparison adds 1 when true and 0 when false.
        row.wins += r.outcome == MatchOutcome::Win;
        row.losses += r.outcome == MatchOutcome::Loss;
        row.stalls += r.outcome == MatchOutcome::Stall;
        row.detachedTotal += r.detached;
        row.runaways += r.runaway;
        row.doubleResults += r.results > 1;
        // The conditional picks which counter to raise. Stalls raise neither pair, so the four
        // endings add up to wins plus losses, not to matches.
        if (r.outcome == MatchOutcome::Win)
            ++(r.loserFell ? row.enemyFellOff : row.enemyCutDown);
        else if (r.outcome == MatchOutcome::Loss)
            ++(r.loserFell ? row.playerFellOff : row.playerCutDown);
        lengths[r.level].push_back(r.seconds);
        // idleShare divides the two sums, so long duels weigh more. With 5 idle seconds in a 10 s
        // duel and 5 in a 90 s one the share is 10 / 100, or 10%, not the mean of the two shares.
        row.duelSeconds += r.seconds;
        row.enemyIdleSeconds += r.enemyIdleSeconds;
        row.headRises += r.headRose;
        // Starts from 0, so a level where no head rose above standing shows 0 and not a negative
        // height.
        row.highestRise = std::max(row.highestRise, r.headRise);
    }
    std::vector<LevelRow> out;
    for (auto& [level, row] : rows) {
        row.medianSeconds = Median(lengths[level]);
        out.push_back(row);
    }
    return out;
}

std::string TableText(const std::vector<LevelRow>& rows) {
    std::string text =
        "level  matches  wins  losses  stalls  median_s  detached/match  runaway  double\n";
    // Collects sums only, so its detached figure is weighted by matches: 20 joints over 10 matches
    // and none over 30 give 0.50, not the 1.00 that averaging the two rows would.
    LevelRow all;
    for (const LevelRow& r : rows) {
        text += Format("%5d  %7d  %4d  %6d  %6d  %8.1f  %14.2f  %7d  %6d\n", r.level, r.matches,
                       r.wins, r.losses, r.stalls, r.medianSeconds, r.detachedPerMatch(),
                       r.runaways, r.doubleResults);
        all.matches += r.matches;
        all.wins += r.wins;
        all.losses += r.losses;
        all.stalls += r.stalls;
        all.detachedTotal += r.detachedTotal;
        all.runaways += r.runaways;
        all.doubleResults += r.doubleResults;
    }
    // The median column stays blank, since the median of the batch cannot be worked out from the
    // medians of the levels. With no rows this line still prints, as zeros.
    text +=
        Format("  all  %7d  %4d  %6d  %6d  %8s  %14.2f  %7d  %6d\n", all.matches, all.wins,
               all.losses, all.stalls, "", all.detachedPerMatch(), all.runaways, all.doubleResults);
    return text;
}

std::string TravelText(const std::vector<MatchResult>& results) {
    std::vector<double> travels;
    int fellOff = 0;
    for (const MatchResult& r : results)
        if (r.diedOnStage()) {
            // Includes bodies that later fell off the stage: diedOnStage only asks for a travel of
            // 0 or more. With travels 1, 2 and 9, the last fallen off, the first line says median
            // 2.00, max 9.00, and the resting bodies below median 1.50, max 2.00.
            travels.push_back(r.travel);
            fellOff += r.fellOff;
        }
    // Must come before the text below, which dereferences max_element and so needs at least one
    // travel.
    if (travels.empty())
        return "dead-body travel: nobody died over ground\n";
    // Where the bodies came to rest: those that fell off have no place on the stage.
    std::vector<double> resting, flat;
    for (const MatchResult& r : results)
        if (r.diedOnStage() && !r.fellOff) {
            // The flat list is a part of the resting one, so a body that fell off counts in
            // neither.
            resting.push_back(r.travel);
            if (r.flatGround)
                flat.push_back(r.travel);
        }
    // Either list may be empty even when somebody died over ground, and max_element would then
    // have nothing to point at, hence "none".
    auto spread = [](const std::vector<double>& v) {
        return v.empty() ? std::string("none")
                         : Format("%d, median %.2f, max %.2f", static_cast<int>(v.size()),
                                  Median(v), *std::max_element(v.begin(), v.end()));
    };
    return Format(
               "dead-body travel over %d deaths over ground: median %.2f, max %.2f units; %d "
               "fell off the stage\n",
               static_cast<int>(travels.size()), Median(travels),
               *std::max_element(travels.begin(), travels.end()), fellOff) +
           "  came to rest on the stage: " + spread(resting) + "; on flat ground: " + spread(flat) +
           "\n";
}

namespace {

/// "inkblade sim: N of M matches WHAT (match a, b, ...)" for the matches
/// `picked` chooses, the first few by number; empty when it chooses none.
template <class Pick>
std::string MatchesLine(const std::vector<MatchResult>& results, const char* what, Pick picked) {
    // Caps the numbers listed, not the count. With 12 matches picked the line says 12, names the
    // first ten and ends in ", ...". It also keeps the list short enough for Format.
    constexpr int kNamed = 10;
    std::string matches;
    int count = 0;
    for (const MatchResult& r : results) {
        if (!picked(r))
            continue;
        if (++count <= kNamed)
            matches += Format("%s%d", count > 1 ? ", " : "", r.index);
    }
    // An empty string rather than "0 of M" lets FailureText join its lines and come out empty when
    // nothing failed.
    if (!count)
        return {};
    return Format("inkblade sim: %d of %d matches %s (match %s%s)\n", count,
                  static_cast<int>(results.size()), what, matches.c_str(),
                  count > kNamed ? ", ..." : "");
}

}  // namespace

// The three checks are independent, so a match that failed in two ways is named on two lines.
std::string FailureText(const std::vector<MatchResult>& results) {
    return MatchesLine(results, "had a body that ran away",
                       [](const MatchResult& r) { return r.runaway; }) +
           MatchesLine(results, "had more than one result",
                       [](const MatchResult& r) { return r.results > 1; }) +
           MatchesLine(results, "had a fighter whose head rose off the ground",
                       [](const MatchResult& r) { return r.headRose; });
}

std::string CsvText(const std::vector<LevelRow>& rows) {
    std::string text =
        "level,matches,wins,losses,stalls,median_seconds,detached_total,detached_per_match,"
        "runaway,double_results\n";
    // The values follow the header's columns by position only; a new column needs the same place
    // in both. There is no total row here, unlike in TableText.
    for (const LevelRow& r : rows)
        text += Format("%d,%d,%d,%d,%d,%.2f,%d,%.3f,%d,%d\n", r.level, r.matches, r.wins, r.losses,
                       r.stalls, r.medianSeconds, r.detachedTotal, r.detachedPerMatch(), r.runaways,
                       r.doubleResults);
    return text;
}

// Lines come out in the order of the vector; nothing is sorted here, so the caller has to pass the
// matches in order.
std::string MatchCsvText(const std::vector<MatchResult>& results) {
    std::string text =
        "match,level,result,seconds,detached,player_health,enemy_health,runaway,results,travel,"
        "fell_off,flat_ground,enemy_idle_seconds,head_rise\n";
    // The travel field is left empty for a match without a death over ground, so the -1 that marks
    // this inside the program never reaches the file. The inner Format's string lives until the
    // whole statement ends, which keeps its c_str() valid during the outer call.
    for (const MatchResult& r : results)
        text += Format("%d,%d,%s,%.4f,%d,%d,%d,%d,%d,%s,%d,%d,%.2f,%.2f\n", r.index, r.level,
                       r.outcome == MatchOutcome::Win    ? "win"
                       : r.outcome == MatchOutcome::Loss ? "loss"
                                                         : "stall",
                       r.seconds, r.detached, r.playerHealth, r.enemyHealth, r.runaway ? 1 : 0,
                       r.results, r.diedOnStage() ? Format("%.3f", r.travel).c_str() : "",
                       r.fellOff ? 1 : 0, r.flatGround ? 1 : 0, r.enemyIdleSeconds, r.headRise);
    return text;
}

std::string EndingsText(const char* policy, const std::vector<LevelRow>& rows) {
    // Shares are of all the level's matches, stalls included: 9 of 20 gives 45.0, and the four
    // endings fall short of 100 when some matches stalled.
    auto share = [](int n, const LevelRow& r) { return r.matches ? 100.0 * n / r.matches : 0.0; };
    // The header goes through Format as well, so each percent sign in it is doubled.
    std::string text = Format(
        "policy %s: win%%, median duel, how matches ended (%% of matches) and stalls\n"
        "policy    level  matches   win%%  median_s  enemy_cut  enemy_fell  player_cut  "
        "player_fell  stalls  enemy_idle%%  head_rise  rises\n",
        policy);
    // The name column is 8 wide, just enough for "scripted" and "cautious"; a longer policy name
    // would push its row out of line.
    for (const LevelRow& r : rows)
        text += Format(
            "%-8s  %5d  %7d  %5.1f  %8.1f  %9.1f  %10.1f  %10.1f  %11.1f  %6d  %11.1f  %9.2f  "
            "%5d\n",
            policy, r.level, r.matches, 100.0 * r.winRate(), r.medianSeconds,
            share(r.enemyCutDown, r), share(r.enemyFellOff, r), share(r.playerCutDown, r),
            share(r.playerFellOff, r), r.stalls, 100.0 * r.idleShare(), r.highestRise, r.headRises);
    return text;
}

// Returned apart from the lines so that one header can stand above the lines of several policies
// and styles. Its 18 names must keep the order of the values in PolicyCsvLines.
std::string PolicyCsvHeader() {
    return "policy,stroke_style,level,matches,wins,losses,stalls,win_rate,median_seconds,"
           "enemy_cut_down,enemy_fell_off,player_cut_down,player_fell_off,runaway,double_results,"
           "enemy_idle_share,head_rises,highest_head_rise\n";
}

// The names are written without quotes, so a policy or style name must not contain a comma. Win
// rate and idle share are fractions from 0 to 1 here, where EndingsText shows percentages.
std::string PolicyCsvLines(const char* policy, const char* style,
                           const std::vector<LevelRow>& rows) {
    std::string text;
    for (const LevelRow& r : rows)
        text +=
            Format("%s,%s,%d,%d,%d,%d,%d,%.4f,%.2f,%d,%d,%d,%d,%d,%d,%.4f,%d,%.2f\n", policy, style,
                   r.level, r.matches, r.wins, r.losses, r.stalls, r.winRate(), r.medianSeconds,
                   r.enemyCutDown, r.enemyFellOff, r.playerCutDown, r.playerFellOff, r.runaways,
                   r.doubleResults, r.idleShare(), r.headRises, r.highestRise);
    return text;
}

std::string SvgChart(const std::vector<LevelRow>& rows) {
    constexpr int kBar = 48, kGap = 16, kPlot = 200, kLeft = 50, kTop = 30, kBottom = 40;
    // Each row takes a bar and a gap, 64 units. Three rows give 50 + 3 * 64 + 16 = 258; with no
    // rows the grid is still drawn, 66 wide.
    const int width = kLeft + static_cast<int>(rows.size()) * (kBar + kGap) + kGap;
    const int height = kTop + kPlot + kBottom;
    std::ostringstream svg;
    svg << Format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
        "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"12\">\n",
        width, height, width, height);
    svg << Format("<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", width, height);
    svg << Format("<text x=\"%d\" y=\"18\" font-size=\"14\">Player win rate by level</text>\n",
                  kLeft);
    for (int pct = 0; pct <= 100; pct += 25) {
        // SVG's y grows downward, so heights are taken from the base line at 230: 0% lies at 230,
        // 25% at 180 and 100% at 30. Multiplying before dividing keeps the integer result exact.
        const int y = kTop + kPlot - pct * kPlot / 100;
        svg << Format("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#dddddd\"/>\n", kLeft,
                      y, width - kGap / 2, y);
        svg << Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%d%%</text>\n", kLeft - 6, y + 4,
                      pct);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LevelRow& r = rows[i];
        // A win rate of 0.75 makes a bar 150 high with its top at y = 80, and its percentage is
        // written 4 units above that. h is a double, so coordinates that use it need %.1f, while
        // the plain int ones need %d.
        const double h = r.winRate() * kPlot;
        const int x = kLeft + kGap + static_cast<int>(i) * (kBar + kGap);
        svg << Format(
            "<rect class=\"bar\" x=\"%d\" y=\"%.1f\" width=\"%d\" height=\"%.1f\" fill=\"#4a78c2\">"
            "<title>level %d: %d of %d won</title></rect>\n",
            x, kTop + kPlot - h, kBar, h, r.level, r.wins, r.matches);
        svg << Format("<text x=\"%d\" y=\"%.1f\" text-anchor=\"middle\">%.0f%%</text>\n",
                      x + kBar / 2, kTop + kPlot - h - 4, r.winRate() * 100);
        // Half a bar is added to x because the text is anchored at its middle. The 18 units below
        // the base line fall within the 40 that kBottom leaves free.
        svg << Format("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">level %d</text>\n",
                      x + kBar / 2, kTop + kPlot + 18, r.level);
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace ink
