/*
 * Turns the generator's command-line arguments into a GeneratorArgs, or into an error message for
 * the first argument that breaks a rule. An argument of a dash and at least one more character is
 * one of the options -d, -s, -n or -r, each allowed once. Any other non-empty argument not
 * starting with a dash is the single output file. After the loop the four options and the path
 * must all have been given; anything missing is named in one message.
 */
#include "GeneratorArgs.h"

#include <charconv>

namespace {

// Decimal digits only, no sign; nullopt when not a number in [low, high].
std::optional<int> readCount(std::string_view text, int low, int high)
{
    // The nine-digit cap keeps every accepted string inside int (999999999 fits), so from_chars
    // cannot overflow after the digit scan.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::string usageText()
{
    return "usage: otp.exe -d<digits> -s<group size> -n<line count> -r<seed> <output file>\n"
           "       (-r- reads the seed from standard input, up to the first line break)\n";
}

ParsedArgs parseArguments(std::span<const std::string_view> arguments)
{
    ParsedArgs result;
    GeneratorArgs args;
    bool haveDigits = false, haveGroup = false, haveCount = false, haveSeed = false, havePath = false;

    // fail moves result out, so each call must be the last use of result on its path, which the
    // immediate returns guarantee.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return std::move(result);
    };

    for (const std::string_view arg : arguments) {
        if (arg.size() < 2 || arg[0] != '-') {
            // An empty argument or a lone "-" is rejected here; anything else without a leading
            // dash, such as "pad.raw", is the output file.
            if (arg.empty() || arg[0] == '-')
                return fail("unknown argument \"" + std::string(arg) + "\"");
            if (havePath)
                return fail("more than one output file given");
            args.path = std::string(arg);
            havePath = true;
            continue;
        }
        const char option = arg[1];
        const std::string_view value = arg.substr(2);
        switch (option) {
        case 'd':
        case 's':
        case 'n': {
            bool& seen = option == 'd' ? haveDigits : option == 's' ? haveGroup : haveCount;
            if (seen)
                return fail(std::string("-") + option + " given more than once");
            // -n is bounded by kMaxLineCount, -d and -s by kMaxDigits; zero always fails because
            // readCount is given 1 as the lowest value.
            const int high = option == 'n' ? kMaxLineCount : kMaxDigits;
            const auto number = readCount(value, 1, high);
            if (!number)
                return fail(std::string("-") + option + " needs a whole number from 1 to " + std::to_string(high));
            (option == 'd' ? args.layout.digits : option == 's' ? args.layout.groupSize : args.layout.lineCount) =
                *number;
            seen = true;
            break;
        }
        case 'r':
            if (haveSeed)
                return fail("-r given more than once");
            haveSeed = true;
            // "-r-" leaves args.seed empty and only sets seedFromStdin.
            if (value == "-") {
                args.seedFromStdin = true;
            } else {
                if (value.empty())
                    return fail("-r needs a seed (or -r- to read it from standard input)");
                if (value.size() > kMaxSeedBytes)
                    return fail("the seed is too long");
                args.seed = SecretBytes(value.size());
                args.seed.append(value);
            }
            break;
        default:
            // The option letter and its value are not echoed: a mistyped -r would show the seed.
            return fail("unknown option -" + std::string(1, option));
        }
    }

    // With only -d100 and a path given, the message is "missing -s, -n, -r".
    std::string missing;
    for (const auto& [have, name] : {std::pair{haveDigits, "-d"}, std::pair{haveGroup, "-s"},
                                     std::pair{haveCount, "-n"}, std::pair{haveSeed, "-r"},
                                     std::pair{havePath, "the output file"}}) {
        if (!have)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    }
    if (!missing.empty())
        return fail("missing " + missing);

    result.args = std::move(args);
    return result;
}
