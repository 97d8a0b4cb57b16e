// Typed passwords leave no copy in the program's memory when the pad window lets go of them: after "Cancel", "No",
// a refused check, a failed creation and a completed one. The test searches its own writable memory for the
// UTF-16 and UTF-8 bytes of each password.
#include "GradientButton.h"
#include "MsgBoxAnswerer.h"
#include "PadFormat.h"
#include "PadMemo.h"
#include "ProcessRunner.h"
#include "ProgramFixture.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The passwords never stand whole in the test's memory: they are kept XOR-masked and unmasked one character at a
// time, for a key event or for one comparison. The mask is read through a volatile so that nothing folds it away.
constexpr unsigned char kMaskValue = 0xA5;
volatile unsigned char g_mask = kMaskValue;

template <std::size_t N>
consteval std::array<unsigned char, N - 1> masked(const char (&text)[N])
{
    std::array<unsigned char, N - 1> out{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        out[i] = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ kMaskValue);
    return out;
}

constexpr auto kSendBody = masked("Kq7vZpW3xRm");
constexpr auto kReceiveBody = masked("Jt4nYbQ8sLc");
constexpr auto kSharedBody = masked("Hw2gXdV6eNu");

/// One password: a masked body and a tag of the test row, so that no row finds what an earlier row typed.
struct Password {
    const std::array<unsigned char, 11>* body;
    char tag;

    std::size_t size() const { return body->size() + 1; }
    char at(std::size_t i) const
    {
        return i < body->size() ? static_cast<char>((*body)[i] ^ g_mask) : tag;
    }
};

/// The bytes of the password as UTF-8 (one byte a character) or UTF-16 (a zero byte after each), one at a time.
unsigned char needleByte(const Password& password, bool utf16, std::size_t i)
{
    if (!utf16)
        return static_cast<unsigned char>(password.at(i));
    return i % 2 == 0 ? static_cast<unsigned char>(password.at(i / 2)) : 0;
}

struct Range {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

/// Where the password's bytes stand in the process's writable memory, leaving out the given ranges.
std::vector<std::uintptr_t> findInMemory(const Password& password, bool utf16, const std::vector<Range>& except = {})
{
    constexpr std::size_t kChunk = 1 << 20;
    const std::size_t length = password.size() * (utf16 ? 2 : 1);
    // A mapping of its own, left out of the search: it holds copies of what was read.
    void* mapped = ::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {0};
    auto* buffer = static_cast<unsigned char*>(mapped);
    const auto ownFrom = reinterpret_cast<std::uintptr_t>(buffer);

    std::vector<Range> regions;
    if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, maps)) {
            std::uintptr_t from = 0, to = 0;
            char perms[5] = {};
            if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &from, &to, perms) != 3)
                continue;
            // Writable, readable memory; the sanitizers' shadow reservations (terabytes) are left out.
            if (perms[0] != 'r' || perms[1] != 'w' || from == ownFrom || to - from > (std::uintptr_t(1) << 32))
                continue;
            regions.push_back({from, to});
        }
        std::fclose(maps);
    }

    std::vector<std::uintptr_t> found;
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    const unsigned char first = needleByte(password, utf16, 0);
    for (const Range& region : regions) {
        for (std::uintptr_t at = region.from; at < region.to;) {
            const std::size_t want = std::min<std::uintptr_t>(kChunk, region.to - at);
            const ssize_t got = ::pread(mem, buffer, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            const auto size = static_cast<std::size_t>(got);
            for (std::size_t i = 0; i + length <= size; ++i) {
                const void* next = std::memchr(buffer + i, first, size - length + 1 - i);
                if (!next)
                    break;
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(next) - buffer);
                std::size_t k = 1;
                while (k < length && buffer[i + k] == needleByte(password, utf16, k))
                    ++k;
                if (k != length)
                    continue;
                const std::uintptr_t address = at + i;
                const bool excepted = std::any_of(except.begin(), except.end(), [&](const Range& r) {
                    return address >= r.from && address < r.to;
                });
                if (!excepted)
                    found.push_back(address);
            }
            // The next chunk starts early enough that a needle across the border is seen once.
            at += size > length ? size - length + 1 : size;
        }
    }
    ::close(mem);
    std::memset(buffer, 0, kChunk);
    ::munmap(mapped, kChunk);
    return found;
}

/// Searches for every password in both encodings; an empty text when none was found, else where.
std::string copiesOf(const std::vector<Password>& passwords, const std::vector<Range>& except = {})
{
    std::string report;
    for (std::size_t p = 0; p < passwords.size(); ++p) {
        for (const bool utf16 : {true, false}) {
            for (const std::uintptr_t address : findInMemory(passwords[p], utf16, except)) {
                char line[96];
                std::snprintf(line, sizeof line, "password %zu in %s at %#" PRIxPTR "\n", p, utf16 ? "UTF-16" : "UTF-8",
                              address);
                report += line;
            }
        }
    }
    return report;
}

/// Types the password as a user would: a click into the field, then one key a character.
void typePassword(QLineEdit* field, const Password& password)
{
    QTest::mouseClick(field, Qt::LeftButton);
    for (std::size_t i = 0; i < password.size(); ++i) {
        const QChar c(static_cast<char16_t>(password.at(i)));
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

/// Writes the asked pages of grouped digits, as the generator does, or a broken output when asked for one.
class StandInGenerator : public ProcessRunner {
public:
    explicit StandInGenerator(bool broken)
        : m_broken(broken)
    {
        SetProcessRunner(this);
    }
    ~StandInGenerator() override { SetProcessRunner(nullptr); }

    ProcessResult Run(const std::string&, const std::vector<std::string>& arguments, std::string_view) override
    {
        std::ofstream out(arguments.back(), std::ios::binary | std::ios::trunc);
        if (m_broken) {
            out << "hello\r\nworld\r\n";
        } else {
            const int lines = std::stoi(arguments[2].substr(2));
            for (int k = 1; k <= lines; ++k) {
                out << k << ")";
                for (int g = 0; g < 20; ++g)
                    out << " " << (10000 + 37 * k + g);
                out << "\r\n";
            }
        }
        return {ProcessResult::Outcome::Exited, 0};
    }

private:
    bool m_broken;
};

/// The fields' own live text, which a refused check keeps for correction.
std::vector<Range> fieldBuffers()
{
    std::vector<Range> ranges;
    for (QLineEdit* field : {OTPForm2->SenderPW1, OTPForm2->ReceiverPW1, OTPForm2->SharedPW1}) {
        const QString text = field->text();
        const auto from = reinterpret_cast<std::uintptr_t>(text.constData());
        ranges.push_back({from, from + static_cast<std::uintptr_t>(text.size()) * sizeof(QChar)});
    }
    return ranges;
}

} // namespace

class PadPasswordMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void noCopyOfTheTypedPasswordsRemains_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("no") << QStringLiteral("no");
        QTest::newRow("refused check, then cancel") << QStringLiteral("refused");
        QTest::newRow("refused generator output") << QStringLiteral("failed");
        QTest::newRow("completed creation") << QStringLiteral("completed");
    }
    void noCopyOfTheTypedPasswordsRemains()
    {
        QFETCH(QString, path);
        static char tag = 'a';
        const char rowTag = tag++;
        const std::vector<Password> passwords = {{&kSendBody, rowTag}, {&kReceiveBody, rowTag}, {&kSharedBody, rowTag}};
        QVERIFY2(copiesOf(passwords).empty(), "a password stood in memory before it was typed");

        ProgramFixture program({.sendPad = MakePad(101, 2, 11), .receivePad = MakePad(101, 2, 22)});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        StandInGenerator generator(path == QLatin1String("failed"));
        if (path == QLatin1String("no"))
            answers.Queue(2);

        bool ran = false;
        std::string afterRefusal;
        QTimer::singleShot(0, OTPForm2, [&] {
            ran = true;
            if (!QTest::qWaitForWindowExposed(OTPForm2))
                return;
            OTPForm2->CheckBox1->click();
            if (path == QLatin1String("refused")) {
                OTPForm2->Quanity1->clear();
                QTest::keyClicks(OTPForm2->Quanity1, QStringLiteral("0"));
            } else if (path != QLatin1String("cancel")) {
                OTPForm2->Quanity1->clear();
                QTest::keyClicks(OTPForm2->Quanity1, QStringLiteral("2"));
            }
            typePassword(OTPForm2->SenderPW1, passwords[0]);
            typePassword(OTPForm2->ReceiverPW1, passwords[1]);
            typePassword(OTPForm2->SharedPW1, passwords[2]);
            // The search sees the typed text where the fields hold it.
            for (const Password& password : passwords)
                QVERIFY(!findInMemory(password, true).empty());
            if (path == QLatin1String("cancel")) {
                OTPForm2->CancelOTP11->click();
                return;
            }
            OTPForm2->CheckBox1->click();  // the click into the shared field makes the lock start the create action
            if (path == QLatin1String("refused")) {
                // The fields keep the passwords for correction; nothing else may hold them.
                afterRefusal = copiesOf(passwords, fieldBuffers());
                OTPForm2->CancelOTP11->click();
            } else if (path == QLatin1String("failed")) {
                QVERIFY(OTPForm2->isVisible());
                OTPForm2->CancelOTP11->click();
            }
        });
        Form1->CreateNewOTP1->click();
        QVERIFY(ran);
        QVERIFY(!OTPForm2->isVisible());
        QVERIFY(OTPForm2->SenderPW1->text().isEmpty() && OTPForm2->SharedPW1->text().isEmpty());
        const bool created = path == QLatin1String("completed");
        QCOMPARE(Form1->DisplaySendOTPRE1->Text() != MakePad(101, 2, 11), created);
        QVERIFY2(afterRefusal.empty(), afterRefusal.c_str());
        const std::string left = copiesOf(passwords);
        QVERIFY2(left.empty(), left.c_str());
    }
};

QTEST_MAIN(PadPasswordMemoryTest)
#include "pad_password_memory_test.moc"
