/*
 * Builds a throwaway program folder inside a temporary directory, fills it as the options ask, and
 * points the program path at a file in it. start() and stop() create and destroy the program's
 * windows, and the destructor stops only once start() has run. The free helpers build pad text,
 * cut pages out of it, and run steps inside the pad window.
 */
#include "ProgramFixture.h"

#include "GradientButton.h"
#include "ProgramBlock.h"
#include "PadPages.h"
#include "PadText.h"
#include "ProgramPath.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>
#include <stdexcept>

ProgramFixture::ProgramFixture()
    : ProgramFixture(Options())
{
}

ProgramFixture::ProgramFixture(const Options& options)
{
    // Without its folder every path would point nowhere, so the fixture refuses to exist.
    if (!m_root.isValid())
        throw std::runtime_error("no temporary folder");
    const QString name = options.blankInPath ? QStringLiteral("my program") : QStringLiteral("program");
    QDir root(m_root.path());
    root.mkpath(name + QStringLiteral("/OTP"));
    root.mkpath(name + QStringLiteral("/Help"));
    root.mkpath(name + QStringLiteral("/System"));
    // Kept with a trailing slash so that path() can append relative names directly.
    m_folder = root.filePath(name).toStdString() + "/";
    // A nullopt leaves the file missing; the default empty string writes an empty file.
    if (options.sendPad)
        writeFile("OTP/sotpfile.txt", *options.sendPad);
    if (options.receivePad)
        writeFile("OTP/rotpfile.txt", *options.receivePad);
    if (options.withGenerator) {
        const QString target = QString::fromStdString(path("OTP/otp.exe"));
        QFile::copy(QStringLiteral(OTP_BUILT_PROGRAM_DIR "/OTP/otp.exe"), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Each construction takes over the program path, so an earlier fixture needs activate() before
    // it is used again.
    activate();
}

ProgramFixture::~ProgramFixture()
{
    if (m_started)
        stop();
}

void ProgramFixture::activate() const
{
    SetProgramFilePath(m_folder + "otp-encryption");
}

void ProgramFixture::writeFile(const std::string& relative, const std::string& content) const
{
    std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ProgramFixture::readFile(const std::string& relative) const
{
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ProgramFixture::exists(const std::string& relative) const
{
    return QFile::exists(QString::fromStdString(path(relative)));
}

bool ProgramFixture::start()
{
    activate();
    // Set before CreateForms, so the destructor still calls stop() when creation fails partway.
    m_started = true;
    if (!CreateForms())
        return false;
    ShowMainForm();
    return true;
}

void ProgramFixture::stop()
{
    DestroyForms();
    m_started = false;
}

std::string MakePad(int firstPage, int pages, unsigned seed)
{
    return JoinLines(MakePadLines(firstPage, pages, seed));
}

std::string PadPages(const std::string& pad, int from, int count)
{
    const std::vector<std::string> lines = SplitLines(pad);
    return JoinLines({lines.begin() + 6 * from, lines.begin() + 6 * (from + count)});
}

void InPadWindow(const std::function<void()>& steps)
{
    bool ran = false;
    // With zero delay the callback runs only once the event loop turns, which is inside the pad
    // window's modal loop opened by the click below. Tying it to OTPForm2 drops the callback if
    // that window is gone.
    QTimer::singleShot(0, OTPForm2, [&] {
        if (QTest::qWaitForWindowExposed(OTPForm2))
            steps();
        // This only tells that the callback ran; when the window never becomes exposed the steps
        // are skipped.
        ran = true;
        if (OTPForm2->isVisible())
            OTPForm2->close();
    });
    Form1->CreateNewOTP1->click();
    // Fails when the click returned before the callback ran; QVERIFY then returns from this
    // function.
    QVERIFY(ran);
}
