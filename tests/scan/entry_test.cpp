// Composing an entry: every piece lands whole and in order, whatever its length.
#include <gtest/gtest.h>

#include <string>

#include "scan/entry.h"

namespace shuhai {
namespace {

// A piece of `n` distinct bytes, so a byte copied to the wrong place shows.
std::string Piece(size_t n, char first)
{
    std::string piece(n, '\0');
    for (size_t i = 0; i < n; ++i)
        piece[i] = static_cast<char>(first + i);
    return piece;
}

TEST(Compose, JoinsPiecesOfEveryLengthByteForByte)
{
    // Short pieces are copied by overlapping moves of 2, 4 and 8 bytes; every length
    // up to and past 16, next to a neighbour of every such length, checks their seams.
    for (size_t a = 0; a <= 20; ++a) {
        for (size_t b = 0; b <= 20; ++b) {
            const std::string first = Piece(a, 'A');
            const std::string second = Piece(b, 'a');
            EXPECT_EQ(Compose({ "<", first, second, ">" }), "<" + first + second + ">") << a << " " << b;
        }
    }
    EXPECT_EQ(Compose({}), "");
}

} // namespace
} // namespace shuhai
