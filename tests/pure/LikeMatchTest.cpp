#include "data/grid/GridTypes.h"

#include <gtest/gtest.h>

using namespace kwr;

// The client-side LIKE of the grid filter: what the server would match,
// whatever the text holds (regex characters, line breaks, letters outside
// the BMP, case of letters with diacritics).
TEST(LikeMatch, AsTheServerMatches)
{
    const struct {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"abc", "abc", true},
        {"abcd", "abc", false},           // anchored at both ends
        {"xabc", "%abc", true},
        {"ABC", "abc", true},             // case-insensitive
        {"ȘURUB", "șurub%", true},        // also for letters with diacritics
        {"a.c", "a.c", true},
        {"abc", "a.c", false},            // regex characters are literal
        {"(x)+[y]", "(x)+[y]", true},
        {"a^b$", "a^b$", true},
        {"a|b", "a", false},
        {"line\nbreak", "line%", true},    // % and _ span line breaks
        {"a\nb", "a_b", true},
        {"50%", "50\\%", true},           // escaped % and _ are themselves
        {"500", "50\\%", false},
        {"a_b", "a\\_b", true},
        {"axb", "a\\_b", false},
        {"a\\b", "a\\\\b", true},
        {"U😀", "U_", true},               // one character outside the BMP
        {"U😀", "U__", false},
        {"😀😀", "%😀", true},
        {"", "%", true},
        {"", "_", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches)
            << c.text << " LIKE " << c.pattern;
}
