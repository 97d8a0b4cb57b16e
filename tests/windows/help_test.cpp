// The help page: "?" hands the program folder's "Help/OTPhelp.html" to the desktop, and the built program folder
// holds our page, readable without anything from outside.
#include "GradientButton.h"
#include "HelpOpener.h"
#include "ProgramFixture.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Reads the help page from the built program folder as UTF-8. A missing or unreadable file gives
// an empty string, and the tests fail on it.
QString builtHelpPage()
{
    QFile file(QStringLiteral(OTP_BUILT_PROGRAM_DIR "/Help/OTPhelp.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    // Replaces the document opener with a recorder, clicks ParamsButton1, then puts back an empty
    // opener. Exactly one path must have been opened: the program folder followed by
    // Help/OTPhelp.html.
    void questionMarkOpensTheProgramFoldersHelpPage()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        std::vector<std::string> opened;
        SetDocumentOpener([&opened](const std::string& path) { opened.push_back(path); });
        QTest::mouseClick(Form1->ParamsButton1, Qt::LeftButton);
        SetDocumentOpener({});
        QCOMPARE(opened, std::vector<std::string>{program.folder() + "Help/OTPhelp.html"});
    }

    void theBuiltPageStandsAlone()
    {
        const QString page = builtHelpPage();
        QVERIFY2(!page.isEmpty(), OTP_BUILT_PROGRAM_DIR "/Help/OTPhelp.html is missing or empty");
        QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(page.contains(QStringLiteral("<title>")));
        // Each marker would point the page at something outside itself: a source attribute, a
        // stylesheet link, a script, a CSS url or import, or a URL starting with a double slash.
        for (const char* outside : {"src=", "<link", "<script", "url(", "@import", "//"})
            QVERIFY2(!page.contains(QLatin1String(outside)), outside);
        // Every link is to a part of the page itself.
        QSet<QString> ids;
        // Collects every id first, so that each href can then be checked. An href that is empty,
        // does not start with #, or names no id fails with its target printed.
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("id=\"([^\"]+)\"")).globalMatch(page))
            ids.insert(m.captured(1));
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).globalMatch(page)) {
            const QString target = m.captured(1);
            QVERIFY2(target.startsWith(QLatin1Char('#')) && ids.contains(target.mid(1)), qPrintable(target));
        }
    }

    void thePageNamesWhatTheUserSees()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        const QString page = builtHelpPage();
        const QStringList captions = {
            Form1->EncryptEB1->text(),
            Form1->DecryptEB1->text(),
            Form1->CreateNewOTP1->text(),
            Form1->Station1SB->text(),
            Form1->ParamsButton1->text(),
            Form1->Clear4->text(),
            Form1->CloseEB1->text(),
            Form1->Panel1->text(),
            Form1->Copy1->text(),
            OTPForm2->Label8->text(),
            QStringLiteral("sotpfile.txt"),
            QStringLiteral("rotpfile.txt"),
            QStringLiteral("otp.exe"),
        };
        // Captions are HTML-escaped before the search because the page holds them as markup. The
        // handles' label captions below are trimmed but not escaped.
        for (const QString& caption : captions)
            QVERIFY2(page.contains(caption.toHtmlEscaped()), qPrintable(caption));
        for (QFrame* handle : {Form1->Panel2, Form1->Panel3}) {
            for (const QLabel* label : handle->findChildren<QLabel*>()) {
                const QString caption = label->text().trimmed();
                QVERIFY2(page.contains(caption), qPrintable(caption));
            }
        }
    }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
