/*
 * Checks swap-pattern parsing as the create action performs it. readField skips a blank field,
 * removes at most one final ';', and hands the rest to ParseSwapPattern. Read keeps the field text
 * next to the result, so each case checks the error, the pairs and what is left in the field. The
 * file also checks the messages for each error and which texts IsIntegerText accepts as integers.
 */
#include "SwapPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pairs = std::vector<SwapPair>;
constexpr auto None = SwapPatternError::None;
constexpr auto Syntax = SwapPatternError::Syntax;
constexpr auto Position = SwapPatternError::Position;

/// The pattern as the create action reads its field: a blank field is not checked; otherwise one final ';' goes.
struct Read {
    std::string field;
    SwapPatternResult result;
};
Read readField(std::string field)
{
    // A blank field gets a default result, which the "blanks only" case shows as None with no
    // pairs, and the field stays untouched.
    if (IsBlankPattern(field))
        return {field, {}};
    RemoveFinalSemicolon(field);
    return {field, ParseSwapPattern(field)};
}

TEST(SwapPattern, AsTheCreateActionReadsIt)
{
    struct Case {
        const char* name;
        std::string text;
        SwapPatternError error;
        Pairs pairs;
        std::string fieldAfter;
    };
    // On any error no pairs come back, even those read before it. Positions must lie from 1 to
    // 128, and a non-number is reported as Syntax before any range check.
    const Case cases[] = {
        {"final ; removed", "1,2;", None, {{1, 2}}, "1,2"},
        {"only one ; removed, the other ends the item", "1,2;;", None, {{1, 2}}, "1,2;"},
        {"empty middle item", "1,2;;3,4", Syntax, {}, "1,2;;3,4"},
        {"position 0", "0,5", Position, {}, "0,5"},
        {"position 129", "129,1", Position, {}, "129,1"},
        {"negative position", "-1,5", Position, {}, "-1,5"},
        {"position 128", "128,1", None, {{128, 1}}, "128,1"},
        {"item without ,", "1;2", Syntax, {}, "1;2"},
        {"blank after a position", "1,2 ", Syntax, {}, "1,2 "},
        {"blank before a position", "1, 2", None, {{1, 2}}, "1, 2"},
        {"last item cut at 10 characters", "5,000000007", Position, {}, "5,000000007"},
        {"item before ; read whole", "5,000000007;1,2", None, {{5, 7}, {1, 2}}, "5,000000007;1,2"},
        {"blanks only: no check", "   ", None, {}, "   "},
        {"several pairs", "1,2;3,4;", None, {{1, 2}, {3, 4}}, "1,2;3,4"},
        {"same pair twice and equal positions", "7,9;7,9;4,4", None, {{7, 9}, {7, 9}, {4, 4}}, "7,9;7,9;4,4"},
        {"; alone", ";", None, {}, ""},
        {"not a number", "x,1", Syntax, {}, "x,1"},
        {"number check before range", "0,x", Syntax, {}, "0,x"},
        {"second position holding a ,", "1,2,3", Syntax, {}, "1,2,3"},
        {"integer reader's forms", "$10,+0x20", None, {{16, 32}}, "$10,+0x20"},
        {"leading blanks kept in the field", "  1,2;", None, {{1, 2}}, "  1,2"},
        {"refusal after an accepted pair", "1,2;129,1", Position, {}, "1,2;129,1"},
        {"too large for 32 bits", "99999999999,1", Syntax, {}, "99999999999,1"},
        {"hex past 32 bits signed", "-$FFFFFF80,1;2,3", Syntax, {}, "-$FFFFFF80,1;2,3"},
        {"second position past 32 bits signed", "1,-$FFFFFF80;2,3", Syntax, {}, "1,-$FFFFFF80;2,3"},
        {"all 32 bits are no -1", "$FFFFFFFF,1", Syntax, {}, "$FFFFFFFF,1"},
        {"smallest 32-bit value is read", "-$80000000,1;2,3", Position, {}, "-$80000000,1;2,3"},
    };
    for (const Case& c : cases) {
        const Read read = readField(c.text);
        // A single loop checks all three parts, so a case cannot pass by its error alone.
        EXPECT_EQ(c.error, read.result.error) << c.name;
        EXPECT_EQ(c.pairs, read.result.pairs) << c.name;
        EXPECT_EQ(c.fieldAfter, read.field) << c.name;
    }
}

TEST(SwapPattern, Messages)
{
    // Syntax and Position get different messages, and None gives an empty one.
    EXPECT_EQ("C*Invalid Scramble Shared PW parameter!", SwapPatternMessage(Syntax));
    EXPECT_EQ("C>Invalid Scramble Shared PW parameter! (Position > 128)", SwapPatternMessage(Position));
    EXPECT_EQ("", SwapPatternMessage(None));
}

TEST(IsIntegerText, Table)
{
    struct Case {
        const char* text;
        bool integer;
    };
    const Case cases[] = {
        {"12", true},   {" \t12", true}, {"12 ", false},  {"", false},           {"+5", true},
        {"-5", true},   {"$1F", true},   {"abc", false},  {"99999999999", false}, {"1.0", false},
        {"$FFFFFFFF", false}, {"$80000000", false}, {"-$80000000", true}, {"$7FFFFFFF", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.integer, IsIntegerText(c.text)) << '"' << c.text << '"';
}

} // namespace
