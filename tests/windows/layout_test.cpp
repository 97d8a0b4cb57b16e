// The windows as laid out: the windows' places and sizes hold their text with the free fonts the program maps
// their fonts to, and the main window's handles, buttons and hints look as they should.
#include "ErrorRecorder.h"
#include "GradientButton.h"
#include "OTPunit3.h"
#include "otpunit2.h"
#include "PadMemo.h"
#include "ProgramFixture.h"
#include "Unit1.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// Turns a row name into its text area. Any name other than the four pad views falls through to
// OTPForm3's Memo1, the manual method example.
QPlainTextEdit* textArea(const QString& name)
{
    if (name == QLatin1String("send pad view"))
        return Form1->DisplaySendOTPRE1;
    if (name == QLatin1String("receive pad view"))
        return Form1->DisplayReceiveOTPRE1;
    if (name == QLatin1String("live send pad"))
        return OTPForm2->SendOTPRE1;
    if (name == QLatin1String("live receive pad"))
        return OTPForm2->ReceiveOTPRE1;
    return OTPForm3->Memo1;
}

/// Whether a pixel differs from the background by more than antialiasing noise at the far edge of a glyph.
bool inked(QRgb pixel, const QColor& background)
{
    // Sums the absolute differences over the three channels. A pixel 10 off in each channel scores
    // 30 and counts as ink; one 8 off in each scores 24 and does not.
    const QColor c(pixel);
    return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
               std::abs(c.blue() - background.blue()) > 24;
}

// True as soon as any pixel in column x counts as ink against the background.
bool columnInked(const QImage& image, int x, const QColor& background)
{
    for (int y = 0; y < image.height(); ++y)
        if (inked(image.pixel(x, y), background))
            return true;
    return false;
}

/// The darkest pixel inside a button's border, as the sum of its channels.
int darkestInside(TBGRAButton* button)
{
    // Skips a 3-pixel band on every side so the border does not count. The start value 765 is
    // white's sum, and it is what an image with nothing inside reports.
    const QImage image = button->grab().toImage();
    int darkest = 3 * 255;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) {
            const QColor c(image.pixel(x, y));
            darkest = std::min(darkest, c.red() + c.green() + c.blue());
        }
    return darkest;
}

/// Relative luminance of a colour, as the contrast guidelines for text define it.
double luminance(const QColor& c)
{
    // Turns an 8-bit sRGB channel into linear light: values up to 0.04045 are divided by 12.92,
    // and the rest follow the 2.4 power curve.
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// The ratio of the lighter luminance plus 0.05 to the darker plus 0.05. It is 1 for equal colours
// and 21 for black on white, since (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The commonest colour of an image: a text area's background.
QRgb commonest(const QImage& image)
{
    // Counts every pixel's colour and returns the most frequent one. On a tie, max_element keeps
    // the first, which is the lower QRgb in map order.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

} // namespace

// init starts a fresh program and cleanup destroys it. A test that removes the pad folder, or
// replaces the fixture with other options, therefore leaves nothing behind for the next test.
class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    // A fresh program folder for each test: one of them removes its pads.
    void init()
    {
        m_program.emplace();
        QVERIFY(m_program->start());
    }
    void cleanup() { m_program.reset(); }

    void theWindowFontsAreTheFreeOnes_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("freeFamily");
        QTest::newRow("Verdana") << QStringLiteral("Verdana") << QStringLiteral("DejaVu Sans");
        QTest::newRow("Courier New") << QStringLiteral("Courier New") << QStringLiteral("Liberation Mono");
    }
    // Asks the font system which family it really matches for each requested name at 11 px; it
    // must be the free family given in the row.
    void theWindowFontsAreTheFreeOnes()
    {
        QFETCH(QString, family);
        QFETCH(QString, freeFamily);
        QFont font(family);
        font.setPixelSize(11);
        QCOMPARE(QFontInfo(font).family(), freeFamily);
    }

    void textAreasShowTheirLinesWhole_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("allLines");
        QTest::newRow("send pad view") << QStringLiteral("send pad view") << false;
        QTest::newRow("receive pad view") << QStringLiteral("receive pad view") << false;
        QTest::newRow("live send pad") << QStringLiteral("live send pad") << false;
        QTest::newRow("live receive pad") << QStringLiteral("live receive pad") << false;
        // Only this area must show every line without scrolling. The pad views are checked only
        // for lines that start inside the visible height.
        QTest::newRow("manual method example, 471 x 252") << QStringLiteral("manual method example") << true;
    }
    void textAreasShowTheirLinesWhole()
    {
        QFETCH(QString, area);
        QFETCH(bool, allLines);
        QPlainTextEdit* memo = textArea(area);
        // A pad view gets a header, the widest key line and the pages MakePad gives, and a view on
        // OTPForm2 also needs that window exposed. Any other area is OTPForm3's memo, shown with
        // the text it already has.
        if (auto* view = qobject_cast<TPadMemo*>(memo)) {
            // The widest key line there is: eleven digit-wide groups would be wider still, but a line has four.
            view->SetText("OTP 101\r\n12345 67890 12345 67890\r\n" + MakePad(102, 30));
            if (view->window() == OTPForm2) {
                OTPForm2->show();
                QVERIFY(QTest::qWaitForWindowExposed(OTPForm2));
            }
        } else {
            OTPForm3->show();
        }
        QVERIFY(memo->isVisible());

        const QFontMetrics metrics(memo->font());
        // The width left for text: the viewport minus the document margin on both sides, the
        // margin rounded up.
        const int room = memo->viewport()->width() - 2 * qCeil(memo->document()->documentMargin());
        int widest = 0;
        // Measures each block's pixel advance; the widest must fit within room.
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            widest = std::max(widest, metrics.horizontalAdvance(block.text()));
        QVERIFY2(widest <= room, qPrintable(QStringLiteral("%1 px of text in %2 px").arg(widest).arg(room)));

        // The widget agrees: nothing to scroll sideways, and no scroll bar takes room from the text.
        QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QTextCursor end(memo->document());
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            // Puts the cursor on the last position of each block, just before the block separator,
            // so its rectangle shows where the line ends on screen.
            end.setPosition(block.position() + block.length() - 1);
            const QRect caret = memo->cursorRect(end);
            // For pad views, the first line starting below the viewport ends the check, because
            // later lines need vertical scrolling.
            if (!allLines && caret.top() >= memo->viewport()->height())
                break;
            QVERIFY2(caret.right() < memo->viewport()->width(), qPrintable(block.text()));
            if (allLines)
                QVERIFY2(caret.bottom() < memo->viewport()->height(), qPrintable(block.text()));
        }
        if (allLines)
            QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
    }

    // Reads the caret centre at the start and at the end of the field's text. If the field had
    // scrolled, the distance between them would not equal the text's advance.
    void conversionSignsFitTheirField()
    {
        OTPForm3->show();
        QLineEdit* edit = OTPForm3->Edit1;
        edit->setCursorPosition(0);
        const int first = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        edit->setCursorPosition(int(edit->text().size()));
        const int last = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        // Unscrolled: the caret moved across the whole text, and both ends of it lie inside the field.
        QCOMPARE(last - first, QFontMetrics(edit->font()).horizontalAdvance(edit->text()));
        QVERIFY2(first >= 0 && last < edit->width(), qPrintable(QStringLiteral("%1 to %2").arg(first).arg(last)));
    }

    void handleCaptionsClearTheirIcons_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::newRow("Retrieve") << QStringLiteral("Retrieve");
        QTest::newRow("Send") << QStringLiteral("Send");
    }
    // Grabs the handle and checks that its right edge at mid-height is the background colour. It
    // then finds the last inked column within the icon's geometry, and the first and last inked
    // columns to the right of it.
    void handleCaptionsClearTheirIcons()
    {
        QFETCH(QString, handle);
        QFrame* panel = handle == QLatin1String("Send") ? Form1->Panel3 : Form1->Panel2;
        QLabel* icon = handle == QLatin1String("Send") ? Form1->Image5 : Form1->Image4;
        const QColor background(231, 219, 173);
        const QImage image = panel->grab().toImage();
        QCOMPARE(QColor(image.pixel(image.width() - 1, image.height() / 2)), background);

        int iconInk = -1;
        for (int x = icon->geometry().left(); x <= icon->geometry().right(); ++x)
            if (columnInked(image, x, background))
                iconInk = x;
        int captionStart = -1;
        int captionEnd = -1;
        for (int x = icon->geometry().right() + 1; x < image.width(); ++x) {
            if (columnInked(image, x, background)) {
                if (captionStart < 0)
                    captionStart = x;
                captionEnd = x;
            }
        }
        QVERIFY(iconInk >= 0);
        QVERIFY(captionStart >= 0);
        // More than two clear columns must separate the icon's ink from the caption's, and the
        // caption must end before the last two columns of the handle.
        QVERIFY2(captionStart - iconInk > 2, qPrintable(QStringLiteral("icon ends at %1, caption starts at %2")
                                                              .arg(iconInk).arg(captionStart)));
        QVERIFY2(captionEnd < image.width() - 2, qPrintable(QStringLiteral("caption ends at %1").arg(captionEnd)));
    }

    void buttonsThatCloseDisablesLookDisabled()
    {
        // A close that fails leaves the seven buttons disabled while the window stays.
        const QString padFolder = QString::fromStdString(m_program->path("OTP"));
        // With the pad folder gone, the close below fails and reports exactly one error.
        QVERIFY(QDir(padFolder).removeRecursively());
        {
            ErrorRecorder errors;
            Form1->CloseEB1->click();
            QCOMPARE(errors.messages.size(), size_t(1));
        }
        QVERIFY(Form1->isVisible());
        const int enabledCaption = darkestInside(Form1->CloseEB1);
        // An enabled caption has a pixel summing below 250, so nearly black. Each disabled
        // button's darkest pixel must sum above 300, so its caption is drawn visibly lighter.
        QVERIFY2(enabledCaption < 250, qPrintable(QString::number(enabledCaption)));
        for (TBGRAButton* button : {Form1->Clear4, Form1->Copy3, Form1->EncryptEB1, Form1->DecryptEB1,
                                    Form1->CreateNewOTP1, Form1->Station1SB, Form1->ParamsButton1}) {
            QVERIFY(!button->isEnabled());
            const int caption = darkestInside(button);
            QVERIFY2(caption > 300, qPrintable(button->text() + QLatin1Char(' ') + QString::number(caption)));
        }
        // Recreating the folder lets the final close succeed.
        QVERIFY(QDir().mkpath(padFolder));
        QVERIFY(Form1->close());
    }

    void buttonsKeepTheirHintsWithoutShowingThem_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Clear") << QStringLiteral("Clear") << QStringLiteral("Clear work area");
        QTest::newRow("Copy") << QStringLiteral("Copy") << QStringLiteral("Copy work area");
    }
    void buttonsKeepTheirHintsWithoutShowingThem()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        TBGRAButton* target = button == QLatin1String("Clear") ? Form1->Clear4 : Form1->Copy3;
        QCOMPARE(target->toolTip(), hint);
        // The main window leaves hint display off: resting the pointer on the button shows nothing.
        Form1->activateWindow();
        const QPoint inside(target->width() / 2, target->height() / 2);
        // A ToolTip help event is what a resting pointer produces. Sending one directly checks the
        // result without waiting for the real delay.
        QHelpEvent request(QEvent::ToolTip, inside, target->mapToGlobal(inside));
        QApplication::sendEvent(target, &request);
        QVERIFY(!QToolTip::isVisible());
    }

    void padViewsDrawTheirDigitsReadablyAndStayDisabled_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("Encrypt OTP") << QStringLiteral("send pad view");
        QTest::newRow("Decrypt OTP") << QStringLiteral("receive pad view");
    }
    void padViewsDrawTheirDigitsReadablyAndStayDisabled()
    {
        QFETCH(QString, view);
        // Replaces the fixture from init with one whose send and receive pads come from MakePad,
        // 30 pages each.
        m_program.reset();
        m_program.emplace(ProgramFixture::Options{.sendPad = MakePad(1, 30), .receivePad = MakePad(101, 30)});
        QVERIFY(m_program->start());
        QPlainTextEdit* memo = textArea(view);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));

        // The digits against the background the view draws them on, from the rendered pixels.
        const QImage image = memo->viewport()->grab().toImage();
        // The commonest colour of the grab is taken as the background. best starts at 1, the
        // lowest contrast possible.
        const QColor background(commonest(image));
        double best = 1;
        int readable = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const double c = contrast(QColor(image.pixel(x, y)), background);
                best = std::max(best, c);
                // Counts every pixel that reaches at least 4.5:1 against that background.
                readable += c >= 4.5 ? 1 : 0;
            }
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("contrast %1 : 1 on %2").arg(best).arg(background.name())));
        // Whole columns of digits, not a stray pixel: 30 pages fill the view.
        QVERIFY2(readable > 2000, qPrintable(QString::number(readable)));

        // Still disabled: no focus, no caret, no selection, not reached by Tab.
        QVERIFY(!memo->isEnabled());
        QCOMPARE(memo->focusPolicy(), Qt::NoFocus);
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->Memo1->setFocus();
        // Eight Tabs starting from Memo1 must never land the focus on the view.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != memo);
        }
        // A drag, a double click and Ctrl+A each try to select. Afterwards there must be no
        // selection and no focus, and the viewport must render the very pixels it showed before,
        // so no caret or highlight appeared.
        const QPoint from(4, 4);
        const QPoint to(memo->viewport()->width() - 4, memo->viewport()->height() / 2);
        QTest::mousePress(memo->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(memo->viewport(), to);
        QTest::mouseRelease(memo->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!memo->textCursor().hasSelection());
        QVERIFY(!memo->hasFocus());
        QCOMPARE(memo->viewport()->grab().toImage(), image);
    }

private:
    // Optional so that init can build the program and cleanup destroy it, and so that a test can
    // rebuild it with other options.
    std::optional<ProgramFixture> m_program;
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
