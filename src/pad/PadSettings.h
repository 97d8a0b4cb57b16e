#pragma once

#include <optional>
#include <string>
#include <string_view>

// The pad window's settings between runs: a plain ini file beside the program with one section and six keys,
// "key=value" lines, values unquoted. The passwords and anything derived from them are never stored.

inline constexpr const char* PadSettingsSection = "TApplication.OTPForm2";

/// What is written: the controls' values at exit.
struct PadSettingsValues {
    int BeginNo1_Value = 101;
    int Quanity1_Value = 100;
    std::string ScramblePattern1_Text;
    bool ScramblePW1_Checked = true;
    bool Sha512HashPW1_Checked = true;
    bool ClearScramble1_Checked = true;
};

/// What was read: a key that is missing, or whose value cannot be read, is absent.
struct StoredPadSettings {
    std::optional<int> BeginNo1_Value;
    std::optional<int> Quanity1_Value;
    std::optional<std::string> ScramblePattern1_Text;
    std::optional<bool> ScramblePW1_Checked;
    std::optional<bool> Sha512HashPW1_Checked;
    std::optional<bool> ClearScramble1_Checked;
};

/// The settings file of a program file: its path with ".ini" appended (the program file has no extension).
std::string PadSettingsPath(const std::string& programFilePath);

/// The whole file text: the section line, then the six keys in their fixed order, one "key=value" line each; a value
/// loses any CR or LF it holds.
std::string FormatPadSettings(const PadSettingsValues& values);

/// The values of the section's keys. A page number counts only as a whole number from 1 to 999; a box is ticked
/// for a non-zero whole number and unticked for anything else; the pattern loses leading and trailing blanks.
StoredPadSettings ParsePadSettings(std::string_view text);

/// Reads the file; a missing or unreadable file gives no values.
StoredPadSettings ReadPadSettingsFile(const std::string& path);

/// Replaces the whole file in one step (owner read and write only); false when that failed or when something
/// other than a regular file stands in its place.
bool WritePadSettingsFile(const std::string& path, const PadSettingsValues& values);

/// Start-up: wipes and removes the new text that a write interrupted by a crash left beside the file (a link or
/// a file with other names is only removed); errors are ignored, as for the file itself.
void DiscardPadSettingsLeftover(const std::string& path);
