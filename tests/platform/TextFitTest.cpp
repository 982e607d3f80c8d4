// Text cut to the width it is shown in: whole characters, and an ellipsis
// that says something was cut.
#include <gtest/gtest.h>

#include <string>

#include "platform/Ui.h"

namespace ink::test {
namespace {

// Ten pixels a character, whatever its bytes: the ellipsis counts as one.
float TenPerCharacter(std::string_view s) {
    float n = 0.0f;
    // In UTF-8 the bytes after a character's first have 10 as their top bits, and these add
    // nothing. A two-byte character therefore measures 10, not 20.
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 10.0f : 0.0f;
    return n;
}

TEST(TextFitTest, LongTextKeepsItsStartAndEndsInAnEllipsis) {
    // The sign's own width comes out of the room: eleven letters need 110, so at 100 the sign
    // takes 10 and nine letters stay. "Sergeant" would have room for its space too, but that is
    // dropped. At width 5 the sign is shown although it measures 10.
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::string shown;
    } const cases[] = {
        {"a short name as it is", "Kim", 100, "Kim"},
        {"exactly as wide as the room", "abcdefghij", 100, "abcdefghij"},
        {"one character too many", "abcdefghijk", 100, "abcdefghi\u2026"},
        {"a long name, without the space before the sign", "Sergeant Splash the Third", 100,
         "Sergeant\u2026"},
        {"cut between characters, never inside one", "\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb", 50,
         "\u00eb\u00eb\u00eb\u00eb\u2026"},
        {"room for nothing but the sign", "abc", 5, "\u2026"},
        {"empty stays empty", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitText(c.text, c.width, TenPerCharacter), c.shown);
    }
}

TEST(TextFitTest, WhileTypedIntoTheEndShowsAndTheCutIsCounted) {
    // Starts at a value no case expects, so the 0 below must have been written by the call.
    std::size_t cut = 99;
    EXPECT_EQ(FitTextEnd("Kim", 100, TenPerCharacter, &cut), "Kim");
    EXPECT_EQ(cut, 0u);
    // Twelve letters need 120. Beside the sign 90 is left for the last nine, so three are cut.
    EXPECT_EQ(FitTextEnd("abcdefghijkl", 100, TenPerCharacter, &cut), "\u2026defghijkl");
    EXPECT_EQ(cut, 3u);
    // The count is in bytes, not characters.
    EXPECT_EQ(FitTextEnd("\u00eb\u00eb\u00eb\u00eb\u00eb\u00eb", 50, TenPerCharacter, &cut),
              "\u2026\u00eb\u00eb\u00eb\u00eb");
    EXPECT_EQ(cut, 4u) << "two whole characters of two bytes";
}

}  // namespace
}  // namespace ink::test
