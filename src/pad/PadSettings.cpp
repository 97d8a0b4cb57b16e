/*
 * Reads and writes the pad window's settings as ini text. FormatPadSettings writes the section
 * line and the six keys. ParsePadSettings scans the text line by line, keeps track of whether it
 * is inside the named section, compares names without regard to ASCII case and takes only the
 * first occurrence of each key. The file wrappers turn EInOutError into empty settings or false,
 * and DiscardPadSettingsLeftover removes a part file left at start-up.
 */
#include "PadSettings.h"

#include "IntegerReader.h"
#include "PadFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>


namespace {

// Page numbers outside 1 to 999 are refused by pageValue.
constexpr int kPageMin = 1;
constexpr int kPageMax = 999;

// Drops every byte up to and including the blank, so tabs and the CR of a CR LF line go too.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// Only A-Z are folded; any other byte, non-ASCII ones included, must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

/// A number with a point as decimal separator that is whole and a valid page number.
std::optional<int> pageValue(std::string_view text)
{
    double value = 0;
    // from_chars ignores the locale and always takes a point; "1e2" reads as 100 and passes, while
    // "+5" and "5 pages" fail because the whole text must be used.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    // "101.0" gives 101. "101.5", "0", "1000", inf and NaN all give no value.
    if (!std::isfinite(value) || value != std::floor(value) || value < kPageMin || value > kPageMax)
        return std::nullopt;
    return static_cast<int>(value);
}

bool checkedValue(std::string_view text)
{
    std::int32_t value = 0;
    // Returns false rather than no value: a value that TryStrToInt cannot read leaves the box
    // stored as unticked, not absent.
    return TryStrToInt(text, value) && value != 0;
}

std::string line(const char* key, std::string_view value)
{
    std::string text(key);
    text += '=';
    // A line break inside a value would start a line of its own, read back as a key of its own.
    for (const char c : value)
        if (c != '\r' && c != '\n')
            text += c;
    text += '\n';
    return text;
}

} // namespace

std::string PadSettingsPath(const std::string& programFilePath)
{
    return programFilePath + ".ini";
}

std::string FormatPadSettings(const PadSettingsValues& values)
{
    std::string text = "[";
    text += PadSettingsSection;
    text += "]\n";
    text += line("BeginNo1_Value", std::to_string(values.BeginNo1_Value));
    text += line("Quanity1_Value", std::to_string(values.Quanity1_Value));
    text += line("ScramblePattern1_Text", values.ScramblePattern1_Text);
    text += line("ScramblePW1_Checked", values.ScramblePW1_Checked ? "1" : "0");
    text += line("Sha512HashPW1_Checked", values.Sha512HashPW1_Checked ? "1" : "0");
    text += line("ClearScramble1_Checked", values.ClearScramble1_Checked ? "1" : "0");
    return text;
}

StoredPadSettings ParsePadSettings(std::string_view text)
{
    StoredPadSettings stored;
    // The first occurrence of a key counts; later ones are ignored.
    std::array<bool, 6> seen{};
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view row = trim(text.substr(0, end));
        // A last line without a break ends the loop once it has been handled.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        if (row.empty() || row.front() == ';')
            continue;
        if (row.front() == '[') {
            // The && stops a lone "[" before size() - 2 can wrap. "[ TApplication.OTPForm2 ]"
            // matches once trimmed. Any other section line ends the section.
            inSection = row.back() == ']' && sameName(trim(row.substr(1, row.size() - 2)), PadSettingsSection);
            continue;
        }
        const std::size_t equals = row.find('=');
        if (!inSection || equals == std::string_view::npos)
            continue;
        const std::string_view key = trim(row.substr(0, equals));
        // Only the first '=' splits the line, so a pattern may hold '='. "a = x y " gives key "a"
        // and value "x y".
        const std::string_view value = trim(row.substr(equals + 1));

        // std::exchange marks the key as seen and returns the old flag. A first occurrence with an
        // unreadable value still uses the key up, so a later line with a good value cannot replace
        // it.
        if (sameName(key, "BeginNo1_Value") && !std::exchange(seen[0], true))
            stored.BeginNo1_Value = pageValue(value);
        else if (sameName(key, "Quanity1_Value") && !std::exchange(seen[1], true))
            stored.Quanity1_Value = pageValue(value);
        else if (sameName(key, "ScramblePattern1_Text") && !std::exchange(seen[2], true))
            stored.ScramblePattern1_Text = std::string(value);
        else if (sameName(key, "ScramblePW1_Checked") && !std::exchange(seen[3], true))
            stored.ScramblePW1_Checked = checkedValue(value);
        else if (sameName(key, "Sha512HashPW1_Checked") && !std::exchange(seen[4], true))
            stored.Sha512HashPW1_Checked = checkedValue(value);
        else if (sameName(key, "ClearScramble1_Checked") && !std::exchange(seen[5], true))
            stored.ClearScramble1_Checked = checkedValue(value);
    }
    return stored;
}

StoredPadSettings ReadPadSettingsFile(const std::string& path)
{
    try {
        // Only EInOutError is turned into empty settings; any other exception passes on to the
        // caller.
        return ParsePadSettings(ReadRegularFile(path));
    } catch (const EInOutError&) {
        return {};
    }
}

bool WritePadSettingsFile(const std::string& path, const PadSettingsValues& values)
{
    // In one step: a crash while writing must not leave half the settings, and with them pads that no longer
    // match the correspondent's.
    try {
        ReplaceFile(path, FormatPadSettings(values));
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void DiscardPadSettingsLeftover(const std::string& path)
{
    try {
        // PadPartPath names the leftover beside the settings file; the file itself is left alone.
        DiscardFile(PadPartPath(path));
    } catch (const EInOutError&) {
        // The write at exit replaces it, or fails as it would have anyway.
    }
}
