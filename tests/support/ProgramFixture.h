#pragma once

#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>

// A program folder of its own for one test: OTP/ with the pad files, Help/, System/, and the program path set
// to a program file inside it. start() creates the four windows as the program does; the destructor ends them.
class ProgramFixture {
public:
    struct Options {
        std::optional<std::string> sendPad = std::string();    // content of OTP/sotpfile.txt; nullopt: missing
        std::optional<std::string> receivePad = std::string();  // content of OTP/rotpfile.txt; nullopt: missing
        bool blankInPath = false;                               // a blank in the program folder's name
        bool withGenerator = false;                             // the built generator at OTP/otp.exe
    };

    ProgramFixture();
    explicit ProgramFixture(const Options& options);
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    /// The program folder, with its trailing separator.
    std::string folder() const { return m_folder; }
    std::string path(const std::string& relative) const { return m_folder + relative; }
    void writeFile(const std::string& relative, const std::string& content) const;
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;

    /// Creates the four windows and shows the main window; false when the program path was refused.
    bool start();
    /// Destroys the windows, as at program exit (the main window must have closed or never shown).
    void stop();
    /// Makes this fixture's folder the program folder again (after another fixture took over).
    void activate() const;

private:
    QTemporaryDir m_root;
    std::string m_folder;
    bool m_started = false;
};

/// Well-formed pad pages numbered from firstPage; the digits follow from the seed.
std::string MakePad(int firstPage, int pages, unsigned seed = 1);

/// The count pages of a pad text from its page index from (0 = its first page).
std::string PadPages(const std::string& pad, int from, int count);

/// Opens the pad window from the main window and runs the steps inside its modal loop. A window the steps leave
/// open is then closed, so that a failed check never leaves the test waiting.
void InPadWindow(const std::function<void()>& steps);
