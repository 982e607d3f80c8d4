// The opponent name list in assets/names.txt: one name per line, read in file order, duplicates
// kept. These checks hold the file to its agreed make-up so an edit that breaks it shows up at
// once.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ink::test {
namespace {

// The first three figures depend on each other: 566 distinct names plus 12 second appearances make
// 578 lines. An edit that changes one of them has to change another.
constexpr std::size_t kEntries = 578;
constexpr std::size_t kDistinct = 566;
constexpr std::size_t kTwice = 12;
// Lengths are in bytes, which equal characters here because the names are held to ASCII.
constexpr std::size_t kShortest = 3;
constexpr std::size_t kLongest = 17;
// The groups from here on overlap, so they do not add up to the number of lines. A name ending in
// a digit, for example, is also counted among those with a digit.
constexpr int kInCapitals = 30;
constexpr int kLowerStart = 7;
constexpr int kWithDigit = 80;
constexpr int kEndingInDigit = 79;
constexpr int kWithUnderscore = 19;
constexpr int kWithSpace = 22;
constexpr int kWithPunctuation = 11;

// ASCII-only classification, so the result never depends on the C locale.
bool isUpper(char c) {
    // Plain comparison also copes with negative char values, for which std::isupper has undefined
    // behaviour.
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isLetter(char c) {
    return isUpper(c) || isLower(c);
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isPunctuation(char c) {
    // Space and underscore are left out because they have counts of their own; adding them here
    // would change the punctuation count.
    return c == '.' || c == '!' || c == '-' || c == '\'';
}
bool isAllowed(char c) {
    return isLetter(c) || isDigit(c) || c == ' ' || c == '_' || isPunctuation(c);
}

// Shows a name with anything outside printable ASCII as \xNN, so failure messages stay readable.
std::string shown(const std::string& s) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : s) {
        // char may be signed. Without the cast a byte above 0x7f could be negative and would index
        // kHex out of bounds.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u <= 0x7e) {
            out += c;
        } else {
            out += "\\x";
            // High half first, then low: byte 0xe9 gives 14 and 9, shown as \xe9, and a carriage
            // return gives \x0d.
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    return out;
}

template <class Pred>
bool any(const std::string& s, Pred pred) {
    for (char c : s)
        if (pred(c))
            return true;
    return false;
}

// Counts lines, not distinct names, so a name that appears twice adds two.
template <class Pred>
int countNames(const std::vector<std::string>& names, Pred pred) {
    int n = 0;
    for (const auto& name : names)
        if (pred(name))
            ++n;
    return n;
}

// "In capitals": at least two letters and not one lower-case letter.
bool inCapitals(const std::string& s) {
    // Digits and signs are neither counted nor refused: "AB7" has two capitals and passes, "X99"
    // has one and does not.
    int letters = 0;
    for (char c : s) {
        if (isLower(c))
            return false;
        if (isUpper(c))
            ++letters;
    }
    return letters >= 2;
}

// A name with nothing but letters, starting upper-case and with lower-case after: "Rowan",
// "BigTony".
bool plainMixedCase(const std::string& s) {
    // The empty test has to come first, since front() on an empty string is undefined.
    if (s.empty() || !isUpper(s.front()))
        return false;
    for (char c : s)
        if (!isLetter(c))
            return false;
    return any(s, isLower);
}

// opened tells a missing file from an empty one, and raw keeps the final newline, which is lost
// once the text is split into names.
struct NameFile {
    bool opened = false;
    std::string raw;
    std::vector<std::string> names;
};

// Read once; every test looks at the same lines in file order.
const NameFile& nameFile() {
    static const NameFile file = [] {
        NameFile f;
        // Binary mode keeps carriage returns in the text on platforms that would otherwise convert
        // line ends, so the character check can report them. The path is joined by literal
        // concatenation, so the macro must be a string literal.
        std::ifstream in(INKBLADE_ASSETS "/names.txt", std::ios::binary);
        f.opened = static_cast<bool>(in);
        std::ostringstream text;
        text << in.rdbuf();
        f.raw = text.str();
        std::size_t start = 0;
        // "Ann\nBob\n" gives names at 0 to 3 and 4 to 7, then start is 8, the size, and the loop
        // ends without an empty last name. A blank line in the middle does give an empty name.
        while (start < f.raw.size()) {
            std::size_t end = f.raw.find('\n', start);
            // A last line without a newline is still taken up to the end of the text; start then
            // becomes size + 1, which also ends the loop.
            if (end == std::string::npos)
                end = f.raw.size();
            f.names.push_back(f.raw.substr(start, end - start));
            start = end + 1;
        }
        return f;
    }();
    return file;
}

TEST(NameListFile, OpensAndHasOneNamePerLine) {
    const auto& file = nameFile();
    ASSERT_TRUE(file.opened) << "cannot open " INKBLADE_ASSETS "/names.txt";
    EXPECT_FALSE(file.raw.empty()) << "names.txt is empty";
    EXPECT_EQ(file.raw.back(), '\n') << "names.txt must end with a newline after the last name";
    EXPECT_EQ(file.names.size(), kEntries)
        << "names.txt must hold exactly " << kEntries << " lines";
}

TEST(NameListFile, EveryNameIsWellFormed) {
    const auto& names = nameFile().names;
    ASSERT_FALSE(names.empty()) << "no names read";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string where = "line " + std::to_string(i + 1) + " \"" + shown(name) + "\"";
        EXPECT_TRUE(name.size() >= kShortest && name.size() <= kLongest)
            << where << ": a name is " << kShortest << " to " << kLongest
            << " characters long, this has " << name.size();
        // Collected in a flag so that a name gives one message here, however many bad bytes it
        // has; the loop further down reports them one by one.
        bool ascii = true;
        for (char c : name) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u > 0x7e)
                ascii = false;
        }
        EXPECT_TRUE(ascii)
            << where << ": only printable ASCII is allowed (no tabs, carriage returns or UTF-8 "
            << "beyond ASCII)";
        for (char c : name)
            EXPECT_TRUE(isAllowed(c)) << where << ": character '" << shown(std::string(1, c))
                                      << "' is not a letter, digit, space, underscore or . ! - '";
        // front() and back() need a character. An empty name has already failed the length check.
        if (!name.empty()) {
            EXPECT_NE(name.front(), ' ') << where << ": leading blank";
            EXPECT_NE(name.back(), ' ') << where << ": trailing blank";
        }
    }
}

TEST(NameListFile, TwelveNamesAppearTwiceApartAndNoneMore) {
    const auto& names = nameFile().names;
    // Maps a name to its line numbers, counted from 1. They are added in file order, so at[1] is
    // greater than at[0] and the unsigned subtraction below cannot wrap.
    std::map<std::string, std::vector<std::size_t>> lines;
    for (std::size_t i = 0; i < names.size(); ++i)
        lines[names[i]].push_back(i + 1);

    EXPECT_EQ(lines.size(), kDistinct)
        << "names.txt must hold exactly " << kDistinct << " distinct names";

    std::size_t twice = 0;
    for (const auto& [name, at] : lines) {
        EXPECT_LE(at.size(), 2u) << "\"" << name << "\" appears " << at.size()
                                 << " times; at most twice";
        if (at.size() != 2)
            continue;
        ++twice;
        EXPECT_GT(at[1] - at[0], 1u)
            << "\"" << name << "\" is repeated on adjacent lines " << at[0] << " and " << at[1];
        // Repeats are kept plain so each category below counts the same over lines or over distinct
        // names.
        EXPECT_TRUE(plainMixedCase(name))
            << "repeated name \"" << name
            << "\" must be letters only, mixed case and start upper-case";
    }
    EXPECT_EQ(twice, kTwice) << "exactly " << kTwice << " names must appear twice";
}

TEST(NameListFile, CategoryCountsMatchTheMakeUp) {
    const auto& names = nameFile().names;
    ASSERT_EQ(names.size(), kEntries) << "line count is off; category counts would be meaningless";

    EXPECT_EQ(countNames(names, inCapitals), kInCapitals)
        << "names in capitals (at least 2 letters, no lower-case letter)";
    EXPECT_EQ(
        countNames(names, [](const std::string& s) { return !s.empty() && isLower(s.front()); }),
        kLowerStart)
        << "names beginning with a lower-case letter";
    EXPECT_EQ(countNames(names, [](const std::string& s) { return any(s, isDigit); }), kWithDigit)
        << "names containing at least one digit";
    EXPECT_EQ(
        countNames(names, [](const std::string& s) { return !s.empty() && isDigit(s.back()); }),
        kEndingInDigit)
        << "names ending in a digit";
    // back() needs no empty test here: any() is evaluated first and is false for an empty name.
    // The expected count is 80 - 79 = 1.
    EXPECT_EQ(
        countNames(names,
                   [](const std::string& s) { return any(s, isDigit) && !isDigit(s.back()); }),
        kWithDigit - kEndingInDigit)
        << "names with a digit that do not end in one";
    EXPECT_EQ(
        countNames(names, [](const std::string& s) { return s.find('_') != std::string::npos; }),
        kWithUnderscore)
        << "names containing an underscore";
    EXPECT_EQ(
        countNames(names, [](const std::string& s) { return s.find(' ') != std::string::npos; }),
        kWithSpace)
        << "names containing a space";
    EXPECT_EQ(countNames(names, [](const std::string& s) { return any(s, isPunctuation); }),
              kWithPunctuation)
        << "names containing . ! - or '";
}

TEST(NameListFile, MostNamesAreCapitalisedMixedCase) {
    const auto& names = nameFile().names;
    ASSERT_FALSE(names.empty()) << "no names read";
    // Looser than plainMixedCase: digits, spaces and signs are allowed, so "Rowan7" counts.
    const int mixed = countNames(names, [](const std::string& s) {
        return !s.empty() && isUpper(s.front()) && any(s, isLower);
    });
    // Multiplying both sides avoids the rounding of an integer division. For 578 names the right
    // side is 1734, so at least 434 names must qualify.
    EXPECT_GT(mixed * 4, static_cast<int>(names.size()) * 3)
        << "most names (over three quarters) should start upper-case and carry lower-case letters; "
           "only "
        << mixed << " of " << names.size() << " do";
}

}  // namespace
}  // namespace ink::test
