/*
 * Qt Test suite for TMsgBxDlg1, the modal box shown by CentralMessagesRtn for a mode and a text:
 * mode 1 with one button, mode 2 with two, and mode 21 (MsgBxModeInput) with an entry field. Each
 * check runs while the box is open. Run installs a shown hook through the static SetShownHook; the
 * hook records the box's state with Look, runs the test's action, and presses the first visible
 * button if the box is still open. init gives each test a fresh box and a main form at a known
 * place. cleanup clears the static hook and main form before destroying either.
 */
#include "GradientButton.h"
#include "MsgBoxAnswerer.h"
#include "MsgBxDlgUnit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the box showed while it was open.
struct Seen {
    // Geometries as QWidget::geometry gives them, relative to each widget's parent; box is the
    // dialog itself.
    QRect box, panel1, panel2, label, okRow, okCancelRow, entry, show, showCaption;
    // okCancelInFront is true when the two-button row is the child found at the centre of the
    // one-button row, so it lies on top of it.
    bool okRowShown = false, okCancelRowShown = false, okCancelInFront = false;
    bool entryShown = false, showShown = false, showCaptionShown = false;
    QString labelText;
    Qt::Alignment alignment;
    Qt::TextFormat format = Qt::AutoText;
    QFont labelFont;
    // pointerInBox is the cursor in box coordinates; underPointer is the child widget at that
    // point.
    QPoint pointerInBox;
    const QWidget* underPointer = nullptr;
    QString ok2Caption, okCaption, cancelCaption;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int entryPointSize = 0;
    // Starts true so that an unread value cannot pass a check for "not ticked".
    bool showTicked = true;
    QString entryText;
    QColor entryBase;
    bool modal = false;
};

// Must run from the shown hook. Once CentralMessagesRtn returns, the box is hidden and it may have
// reset the entry text, the captions and the Show switch.
Seen Look(TMsgBxDlg1& box)
{
    Seen s;
    s.box = box.geometry();
    s.panel1 = box.CentralMsgBxLabelPanel1->geometry();
    s.panel2 = box.CentralMsgBxLabelPanel2->geometry();
    s.label = box.CentralMsgBxLabel->geometry();
    s.okRow = box.OkPanel->geometry();
    s.okCancelRow = box.OkCancelPanel->geometry();
    s.entry = box.MsgBxMaskEdit1->geometry();
    s.show = box.Show1->geometry();
    s.showCaption = box.ShowPanel1->geometry();
    s.okRowShown = box.OkPanel->isVisible();
    s.okCancelRowShown = box.OkCancelPanel->isVisible();
    const QPoint rowCentre = box.OkPanel->geometry().center();
    // OkPanel's geometry is in CentralMsgBxLabelPanel2's coordinates, so childAt on that panel at
    // the row's centre finds whichever row is topmost there.
    s.okCancelInFront = box.CentralMsgBxLabelPanel2->childAt(rowCentre) == box.OkCancelPanel;
    s.entryShown = box.MsgBxMaskEdit1->isVisible();
    s.showShown = box.Show1->isVisible();
    s.showCaptionShown = box.ShowPanel1->isVisible();
    s.labelText = box.CentralMsgBxLabel->text();
    s.alignment = box.CentralMsgBxLabel->alignment();
    s.format = box.CentralMsgBxLabel->textFormat();
    s.labelFont = box.CentralMsgBxLabel->font();
    // QCursor::pos is global; subtracting the box's position gives the point in box coordinates
    // that childAt expects.
    s.pointerInBox = QCursor::pos() - box.pos();
    s.underPointer = box.childAt(s.pointerInBox);
    s.ok2Caption = box.CentralMsgBxButtonOK2->text();
    s.okCaption = box.CentralMsgBxButtonOK->text();
    s.cancelCaption = box.CentralMsgBxButtonCancel->text();
    s.echo = box.MsgBxMaskEdit1->echoMode();
    s.entryPointSize = box.MsgBxMaskEdit1->font().pointSize();
    s.showTicked = box.Show1->isChecked();
    s.entryText = box.MsgBxMaskEdit1->text();
    s.entryBase = box.MsgBxMaskEdit1->palette().color(QPalette::Base);
    s.modal = QApplication::activeModalWidget() == &box;
    return s;
}

// Presses the first button that the user can see.
void PressFirst(TMsgBxDlg1& box)
{
    // When shown, the two-button row covers the one-button row, so OK2 can only be clicked while
    // that row is hidden.
    if (box.OkCancelPanel->isHidden())
        box.CentralMsgBxButtonOK2->click();
    else
        box.CentralMsgBxButtonOK->click();
}

struct Call {
    Seen seen;
    // "not set" reveals a call that never wrote its answer.
    std::string answer = "not set";
    // Set to false when Run had to end the box itself.
    bool endedByAct = true;
};

// One call of the box. `act` runs inside the box after it has been looked at and is expected to end it; if it
// does not, the first button ends it, so that a failing test never waits for ever.
Call Run(TMsgBxDlg1& box, int mode, const std::string& text, const std::function<void(TMsgBxDlg1&)>& act = PressFirst)
{
    Call call;
    // The hook holds call by reference. It is cleared right after CentralMessagesRtn returns,
    // while call still exists.
    TMsgBxDlg1::SetShownHook([&](TMsgBxDlg1& shown) {
        call.seen = Look(shown);
        act(shown);
        if (shown.isVisible()) {
            call.endedByAct = false;
            PressFirst(shown);
        }
    });
    // Blocks until the box closes, with the hook running while it is open. The answer is written
    // into call.answer.
    box.CentralMessagesRtn(mode, text, call.answer);
    TMsgBxDlg1::SetShownHook({});
    return call;
}

// Sends a key where the keyboard would send it: the box's focus widget, else the box itself.
void Key(TMsgBxDlg1& box, Qt::Key key)
{
    QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
    // Keypad Enter carries KeypadModifier in Qt, so Key_Enter is sent with it to look like the
    // keypad key.
    QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
}

// Types text as keystrokes, one character (code point) a key, beyond Latin-1 too.
void Type(QWidget* field, const QString& text)
{
    // toUcs4 joins surrogate pairs, so a character beyond 16 bits arrives as one key event
    // carrying its full text.
    for (const char32_t c : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
}

QString Repeat(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// One line of text; after C> it sizes the box to a single line.
const QString kSentence = QStringLiteral("No text data to encrypt in top window!");
// 111 characters without a prefix.
const QString k111 = QStringLiteral("The pad has run short: create new pads with your correspondent before you encrypt "
                                    "or decrypt the next message.");
// 300 characters in words of ten, each character telling its place, so that a wrong cut shows.
const QString k300 = Repeat(QStringLiteral("012345678 "), 30);

} // namespace

// Each private slot is one test. Qt Test feeds a slot from the _data slot of the same name, once
// per row, and runs init and cleanup around every row.
class MsgBxDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void centresOverMainForm_data();
    void centresOverMainForm();
    void pointerLandsOnButtonRowCentre_data();
    void pointerLandsOnButtonRowCentre();
    void buttonRowsByMode_data();
    void buttonRowsByMode();
    void buttonParamsHoldUntilNextPress();
    void modalResultIsReadOnce();
    void modesOneAndTwoAnswerEmpty();
    void entryReturnsTypedText_data();
    void entryReturnsTypedText();
    void entryStartsEmptyAndMasked();
    void showSwitchTogglesEcho();
    void entryColours();
    void noKeyAnswers_data();
    void noKeyAnswers();
    void closeRequestAnswersSecondButton();
    void isModalBorderlessAndOnTop();
    void answererPressesQueuedButtons();

private:
    std::unique_ptr<TMsgBxDlg1> m_box;
    std::unique_ptr<QWidget> m_main;
};

void MsgBxDlgTest::init()
{
    m_main = std::make_unique<QWidget>();
    // An 841 x 515 form at (100, 50). It stays hidden unless a test shows it, and the box centres
    // on its geometry either way.
    m_main->setGeometry(100, 50, 841, 515);
    TMsgBxDlg1::SetMainForm(m_main.get());
    m_box = std::make_unique<TMsgBxDlg1>();
}

void MsgBxDlgTest::cleanup()
{
    TMsgBxDlg1::SetShownHook({});
    TMsgBxDlg1::SetMainForm(nullptr);
    // The box goes before the main form it was centred over, and only after the static pointer to
    // that form is cleared.
    m_box.reset();
    m_main.reset();
}

void MsgBxDlgTest::layout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    // compact: the text began with a recognised C> or C* prefix, and the box fits one unwrapped
    // line. shown: the label text after the prefix is removed, CR becomes LF and the text is cut
    // to 255 characters. centred: the label is centred horizontally, which only C* does.
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("centred");

    QTest::newRow("C> one line") << 1 << "C>" + kSentence << true << kSentence << false;
    QTest::newRow("C* question") << 2 << "C*Clear top window?" << true << "Clear top window?" << true;
    // Only the first prefix counts: after C* the ">" stays in the label.
    QTest::newRow("C* then >") << 1 << "C*>abc" << true << ">abc" << true;
    QTest::newRow("bare C>") << 1 << "C>" << true << "" << false;
    QTest::newRow("lower-case c>") << 1 << "c>text" << false << "c>text" << false;
    QTest::newRow("C and blank") << 1 << "C >text" << false << "C >text" << false;
    QTest::newRow("empty") << 1 << "" << false << "" << false;
    QTest::newRow("one character") << 1 << "C" << false << "C" << false;
    QTest::newRow("111 characters") << 1 << k111 << false << k111 << false;
    QTest::newRow("111 characters, question") << 2 << k111 << false << k111 << false;
    QTest::newRow("300 characters") << 1 << k300 << false << k300.left(255) << false;
    QTest::newRow("300 characters after C>") << 1 << "C>" + k300 << true << k300.left(255) << false;
    QTest::newRow("300 characters after C*") << 2 << "C*" + k300 << true << k300.left(255) << true;
    // Each é is one character, so all 300 characters are cut to 255 by character, not by UTF-8
    // byte.
    QTest::newRow("300 two-byte characters") << 1 << Repeat(QStringLiteral("\u00e9 "), 150)
                                             << false << Repeat(QStringLiteral("\u00e9 "), 150).left(255) << false;
    // The cut counts code points: 255 locks remain, which is 510 UTF-16 units in the QString.
    QTest::newRow("300 characters beyond 16 bits after C>")
        << 1 << "C>" + Repeat(QStringLiteral("\U0001F512"), 300) << true << Repeat(QStringLiteral("\U0001F512"), 255)
        << false;
    QTest::newRow("markup shown literally") << 1 << "<b>x</b> &amp; <i>y</i>" << false << "<b>x</b> &amp; <i>y</i>"
                                            << false;
    QTest::newRow("CR breaks the line") << 1 << "Program file or folder path cannot contains\rblanks.  Remove blanks "
                                                "an restart program."
                                        << false
                                        << "Program file or folder path cannot contains\nblanks.  Remove blanks an "
                                           "restart program."
                                        << false;
    // Any mode other than 21 treats prefixes as modes 1 and 2 do.
    QTest::newRow("other mode, C>") << 7 << "C>" + kSentence << true << kSentence << false;
    QTest::newRow("other mode, plain") << 0 << k111 << false << k111 << false;
    QTest::newRow("entry, plain") << 21 << k111 << false << k111 << false;
    // In mode 21, C> is not taken as a prefix and stays visible. C* is still removed and centres
    // the label, but the box keeps the standard width.
    QTest::newRow("entry, C> kept") << 21 << "C>" + kSentence << false << "C>" + kSentence << false;
    QTest::newRow("entry, C* removed") << 21 << "C*" + kSentence << false << kSentence << true;
    QTest::newRow("entry, 300 characters after C*") << 21 << "C*" + k300 << false << k300.left(255) << true;
    QTest::newRow("entry, empty") << 21 << "" << false << "" << false;
}

void MsgBxDlgTest::layout()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(bool, compact);
    QFETCH(QString, shown);
    QFETCH(bool, centred);

    const Seen s = Run(*m_box, mode, text.toStdString()).seen;
    const bool entry = mode == MsgBxModeInput;

    QCOMPARE(s.labelText, shown);
    QCOMPARE(s.format, Qt::PlainText);
    QCOMPARE(bool(s.alignment & Qt::AlignHCenter), centred);
    QCOMPARE(s.entryShown, entry);
    QCOMPARE(s.showShown, entry);
    QCOMPARE(s.showCaptionShown, entry);

    // The label's size as Qt measures the text in the label's font: one unwrapped line, or wrapped at 281 pixels.
    const QFontMetrics metrics(s.labelFont);
    // Compact text is measured as one line with no width limit (100000 pixels); other text wraps
    // at 281 pixels.
    const int flags = Qt::AlignLeft | Qt::AlignTop | (compact ? 0 : Qt::TextWordWrap);
    const QRect measured = metrics.boundingRect(QRect(0, 0, compact ? 100000 : 281, 100000), flags, shown);
    // A compact label is at least 281 pixels wide and grows with its line.
    const int labelWidth = compact ? std::max(281, measured.width()) : 281;
    // At least one line high, even for an empty text.
    const int labelHeight = std::max(measured.height(), metrics.height());
    // The label always sits at (9, 44).
    QCOMPARE(s.label, QRect(9, 44, labelWidth, labelHeight));
    if (shown.size() > 100 && !compact)
        QVERIFY2(labelHeight > metrics.height(), "a long text wraps to several lines");
    if (compact && !shown.contains(QLatin1Char('\n')))
        QCOMPARE(labelHeight, metrics.height());

    if (compact) {
        // A compact box is the label plus 24 pixels; with the minimum 281-pixel label that is 305.
        // A standard box is always 309.
        QCOMPARE(s.box.width(), labelWidth + 24);
        QVERIFY(s.box.width() >= 305);
        QCOMPARE(s.panel1.width(), labelWidth + 25);
        QCOMPARE(s.panel2.width(), labelWidth + 18);
    } else {
        QCOMPARE(s.box.width(), 309);
        QCOMPARE(s.panel1.width(), 310);
        QCOMPARE(s.panel2.width(), 303);
    }
    // The entry field adds 29 pixels of height, 115 against 86.
    QCOMPARE(s.box.height(), labelHeight + (entry ? 115 : 86));
    QCOMPARE(s.panel2.height(), labelHeight + (entry ? 109 : 80));
    // The outer panel is 7 pixels higher than the inner one, which sits at (4, 4) inside it.
    QCOMPARE(s.panel1.height(), s.panel2.height() + 7);
    QCOMPARE(s.panel1.topLeft(), QPoint(0, 0));
    QCOMPARE(s.panel2.topLeft(), QPoint(4, 4));

    // Both button rows share one centre, 27 pixels above the inner panel's bottom edge.
    const int half = s.panel2.width() / 2;
    QCOMPARE(s.okRow, QRect(half - 35, s.panel2.height() - 27, 71, 25));
    QCOMPARE(s.okCancelRow, QRect(half - 72, s.panel2.height() - 27, 144, 25));
    if (entry) {
        QCOMPARE(s.entry, QRect(11, labelHeight + 51, 281, 22));
        // The Show switch and its caption sit 2 pixels below the top of the button rows, at x 10
        // and 26.
        QCOMPARE(s.show.topLeft(), QPoint(10, s.okCancelRow.top() + 2));
        QCOMPARE(s.showCaption.topLeft(), QPoint(26, s.okCancelRow.top() + 2));
    }
}

void MsgBxDlgTest::centresOverMainForm_data()
{
    QTest::addColumn<QRect>("mainGeometry");
    QTest::addColumn<bool>("mainShown");

    QTest::newRow("shown") << QRect(100, 50, 841, 515) << true;
    QTest::newRow("hidden") << QRect(37, 211, 400, 301) << false;
    QTest::newRow("off the screen") << QRect(5000, 4000, 841, 515) << false;
}

void MsgBxDlgTest::centresOverMainForm()
{
    QFETCH(QRect, mainGeometry);
    QFETCH(bool, mainShown);

    m_main->setGeometry(mainGeometry);
    if (mainShown)
        m_main->show();
    const QRect main = m_main->geometry();

    const Seen s = Run(*m_box, 1, "One line.").seen;
    // A standard box of one line: 309 x (line + 86); halves are rounded down.
    QCOMPARE(s.box.left(), main.left() + main.width() / 2 - 309 / 2);
    // The top edge uses half the box height, which depends on the label height: 50 + 257 -
    // height/2.
    QCOMPARE(s.box.top(), main.top() + main.height() / 2 - s.box.height() / 2);
}

void MsgBxDlgTest::pointerLandsOnButtonRowCentre_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("onWidget");

    QTest::newRow("mode 1, compact: on OK") << 1 << "C>" + kSentence << "OK2";
    QTest::newRow("mode 1, standard: on OK") << 1 << k111 << "OK2";
    QTest::newRow("mode 2: in the gap") << 2 << "C*Clear top window?" << "gap";
    QTest::newRow("mode 21: in the gap") << 21 << "Password?" << "gap";
}

void MsgBxDlgTest::pointerLandsOnButtonRowCentre()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, onWidget);

    const Seen s = Run(*m_box, mode, text.toStdString()).seen;
    // (72, 12) is the centre of the 144 x 25 two-button row, moved by both rows' offsets into box
    // coordinates. The rows share a centre, so in mode 1 this point lands on OK2.
    const QPoint rowCentre = s.panel2.topLeft() + s.okCancelRow.topLeft() + QPoint(72, 12);
    QCOMPARE(s.pointerInBox, rowCentre);
    if (onWidget == "OK2")
        QCOMPARE(s.underPointer, m_box->CentralMsgBxButtonOK2);
    else
        QCOMPARE(s.underPointer, m_box->OkCancelPanel);
}

void MsgBxDlgTest::buttonRowsByMode_data()
{
    QTest::addColumn<int>("previousMode");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("okRowShown");
    QTest::addColumn<bool>("okCancelRowShown");

    // A new box shows both rows. Modes other than 1, 2 and 21 keep the rows the previous call
    // left, so after mode 1 only the one-button row shows.
    QTest::newRow("mode 1") << 0 << 1 << true << false;
    QTest::newRow("mode 2") << 0 << 2 << true << true;
    QTest::newRow("mode 21") << 0 << 21 << true << true;
    QTest::newRow("mode 2 after mode 1") << 1 << 2 << true << true;
    QTest::newRow("mode 1 after mode 2") << 2 << 1 << true << false;
    QTest::newRow("other mode, first call") << 0 << 3 << true << true;
    QTest::newRow("other mode after mode 1") << 1 << 3 << true << false;
    QTest::newRow("other mode after mode 2") << 2 << 7 << true << true;
    QTest::newRow("other mode after mode 21") << 21 << -1 << true << true;
}

void MsgBxDlgTest::buttonRowsByMode()
{
    QFETCH(int, previousMode);
    QFETCH(int, mode);
    QFETCH(bool, okRowShown);
    QFETCH(bool, okCancelRowShown);

    if (previousMode != 0)
        Run(*m_box, previousMode, "Before.");
    const Seen s = Run(*m_box, mode, "Now.").seen;
    QCOMPARE(s.okRowShown, okRowShown);
    QCOMPARE(s.okCancelRowShown, okCancelRowShown);
    if (okCancelRowShown)
        QVERIFY2(s.okCancelInFront, "the two-button row covers the one-button row");
    QCOMPARE(s.entryShown, mode == MsgBxModeInput);
}

void MsgBxDlgTest::buttonParamsHoldUntilNextPress()
{
    TMsgBxDlg1& box = *m_box;
    // The captions apply to the next call only. OK and OK2 take the first, Cancel takes the
    // second, and a button press restores OK, OK and Cancel when the box closes.
    QVERIFY(box.ButtonParams("Yes", "No"));
    const Seen question = Run(box, 2, "C*Clear top window?").seen;
    QCOMPARE(question.okCaption, QStringLiteral("Yes"));
    QCOMPARE(question.cancelCaption, QStringLiteral("No"));
    QCOMPARE(question.ok2Caption, QStringLiteral("Yes"));
    QCOMPARE(box.CentralMsgBxButtonOK->text(), QStringLiteral("OK"));
    QCOMPARE(box.CentralMsgBxButtonOK2->text(), QStringLiteral("OK"));
    QCOMPARE(box.CentralMsgBxButtonCancel->text(), QStringLiteral("Cancel"));
    // The next message is back to "OK".
    QCOMPARE(Run(box, 1, "Done.").seen.ok2Caption, QStringLiteral("OK"));

    // Before a message the first caption relabels the single button; the second button resets all the same.
    box.ButtonParams("Fine", "Never");
    QCOMPARE(Run(box, 1, "C>Noted.").seen.ok2Caption, QStringLiteral("Fine"));
    box.ButtonParams("Yes", "No");
    Run(box, 2, "Sure?", [](TMsgBxDlg1& b) { b.CentralMsgBxButtonCancel->click(); });
    QCOMPARE(box.CentralMsgBxButtonOK->text(), QStringLiteral("OK"));
    QCOMPARE(box.CentralMsgBxButtonCancel->text(), QStringLiteral("Cancel"));
}

void MsgBxDlgTest::modalResultIsReadOnce()
{
    TMsgBxDlg1& box = *m_box;
    // 0 means no unread result. An OK press gives 1, Cancel gives 2, and reading clears the
    // result.
    QCOMPARE(box.TakeModalResult(), 0);

    Run(box, 2, "Sure?", [](TMsgBxDlg1& b) { b.CentralMsgBxButtonOK->click(); });
    QCOMPARE(box.TakeModalResult(), 1);
    QCOMPARE(box.TakeModalResult(), 0);

    Run(box, 2, "Sure?", [](TMsgBxDlg1& b) { b.CentralMsgBxButtonCancel->click(); });
    QCOMPARE(box.TakeModalResult(), 2);
    QCOMPARE(box.TakeModalResult(), 0);

    Run(box, 1, "Noted.");
    QCOMPARE(box.TakeModalResult(), 1);

    // An unread result does not leak into the next call.
    Run(box, 2, "Sure?", [](TMsgBxDlg1& b) { b.CentralMsgBxButtonCancel->click(); });
    int resultWhileShown = -1;
    Run(box, 1, "Next.", [&](TMsgBxDlg1& b) {
        // result() inside the next call is 0, since the earlier Cancel is not carried in.
        resultWhileShown = b.result();
        PressFirst(b);
    });
    QCOMPARE(resultWhileShown, 0);
    QCOMPARE(box.TakeModalResult(), 1);
}

void MsgBxDlgTest::modesOneAndTwoAnswerEmpty()
{
    // Text left in the entry field by a call of mode 21 must not come back from a message or a question.
    Run(*m_box, 21, "Name?", [](TMsgBxDlg1& b) { QTest::keyClicks(b.MsgBxMaskEdit1, "left over"); PressFirst(b); });
    for (int mode : {1, 2}) {
        const Call call = Run(*m_box, mode, "Question?");
        // Modes 1 and 2 overwrite the answer with an empty string, replacing "not set".
        QCOMPARE(call.answer, std::string());
        QVERIFY(call.seen.entryText.isEmpty());
    }
}

void MsgBxDlgTest::entryReturnsTypedText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");

    QTest::newRow("OK") << "OK" << 1;
    QTest::newRow("Cancel") << "Cancel" << 2;
    QTest::newRow("Return") << "Return" << 1;
    QTest::newRow("keypad Enter") << "Enter" << 1;
}

void MsgBxDlgTest::entryReturnsTypedText()
{
    QFETCH(QString, how);
    QFETCH(int, result);

    // Holds a letter beyond ASCII and a code point beyond 16 bits. The answer is read back through
    // QString::fromStdString, so it must come back as UTF-8.
    const QString typed = QStringLiteral("s3cret p\u00e4ss \U0001F512");
    QString fieldAfterEnter = QStringLiteral("unset");
    const Call call = Run(*m_box, MsgBxModeInput, "C>Password?", [&](TMsgBxDlg1& b) {
        Type(b.MsgBxMaskEdit1, typed);
        if (how == "OK")
            b.CentralMsgBxButtonOK->click();
        else if (how == "Cancel")
            b.CentralMsgBxButtonCancel->click();
        else
            QTest::keyClick(b.MsgBxMaskEdit1, how == "Return" ? Qt::Key_Return : Qt::Key_Enter,
                            how == "Return" ? Qt::NoModifier : Qt::KeypadModifier);
        // Read while still inside the hook, after the closing press or key.
        fieldAfterEnter = b.MsgBxMaskEdit1->text();
    });
    QVERIFY2(call.endedByAct, "the box closed on the key or button");
    QCOMPARE(QString::fromStdString(call.answer), typed);
    // Cancel also returns the typed text, with result 2 telling it apart.
    QCOMPARE(m_box->TakeModalResult(), result);
    // Enter is not typed into the field, and the field is left empty for the next call.
    QCOMPARE(fieldAfterEnter, typed);
    QVERIFY(m_box->MsgBxMaskEdit1->text().isEmpty());
}

void MsgBxDlgTest::entryStartsEmptyAndMasked()
{
    TMsgBxDlg1& box = *m_box;
    const auto tickShowAndType = [](TMsgBxDlg1& b) {
        b.Show1->click();
        QTest::keyClicks(b.MsgBxMaskEdit1, "typed");
    };
    // The first call of a run, one ended by a button with "Show" ticked, one ended by a close request.
    const std::function<void(TMsgBxDlg1&)> endings[] = {
        [&](TMsgBxDlg1& b) { tickShowAndType(b); b.CentralMsgBxButtonOK->click(); },
        [&](TMsgBxDlg1& b) { tickShowAndType(b); b.windowHandle()->close(); },
    };
    Seen first = Run(box, 21, "Password?", endings[0]).seen;
    QVERIFY(first.entryText.isEmpty());
    // Masked entry uses 14 points.
    QCOMPARE(first.echo, QLineEdit::Password);
    QCOMPARE(first.entryPointSize, 14);
    QVERIFY(!first.showTicked);
    for (const auto& ending : endings) {
        Run(box, 21, "Password?", ending);
        QVERIFY(!box.Show1->isChecked());
        const Seen next = Run(box, 21, "Password?").seen;
        QVERIFY(next.entryText.isEmpty());
        QCOMPARE(next.echo, QLineEdit::Password);
        QCOMPARE(next.entryPointSize, 14);
        QVERIFY(!next.showTicked);
    }
}

void MsgBxDlgTest::showSwitchTogglesEcho()
{
    struct State {
        QLineEdit::EchoMode echo;
        int pointSize;
        QString display;
        int caret;
        bool focused;
    };
    State ticked{}, unticked{};
    const auto state = [](TMsgBxDlg1& b) {
        return State{b.MsgBxMaskEdit1->echoMode(), b.MsgBxMaskEdit1->font().pointSize(),
                     b.MsgBxMaskEdit1->displayText(), b.MsgBxMaskEdit1->cursorPosition(),
                     b.focusWidget() == b.MsgBxMaskEdit1};
    };
    Run(*m_box, 21, "Password?", [&](TMsgBxDlg1& b) {
        QTest::keyClicks(b.MsgBxMaskEdit1, "abc123");
        b.MsgBxMaskEdit1->setCursorPosition(0);
        // Focus moves to Show1 before each click, so the check sees the box give focus back to the
        // field.
        b.Show1->setFocus();
        QTest::mouseClick(b.Show1, Qt::LeftButton);
        ticked = state(b);
        b.MsgBxMaskEdit1->setCursorPosition(2);
        QTest::mouseClick(b.Show1, Qt::LeftButton);
        unticked = state(b);
        PressFirst(b);
    });

    // Ticking shows the text in normal echo at 8 points; unticking masks it at 14. Each toggle
    // moves the caret to the end (6), even after it was set to 0 or 2, and returns focus to the
    // field.
    QCOMPARE(ticked.echo, QLineEdit::Normal);
    QCOMPARE(ticked.pointSize, 8);
    QCOMPARE(ticked.display, QStringLiteral("abc123"));
    QCOMPARE(ticked.caret, 6);
    QVERIFY(ticked.focused);

    QCOMPARE(unticked.echo, QLineEdit::Password);
    QCOMPARE(unticked.pointSize, 14);
    QCOMPARE(unticked.display, QStringLiteral("******"));
    QCOMPARE(unticked.caret, 6);
    QVERIFY(unticked.focused);
}

void MsgBxDlgTest::entryColours()
{
    TMsgBxDlg1& box = *m_box;
    const QColor system = box.MsgBxMaskEdit1->palette().color(QPalette::Base);

    // The first colour becomes the entry background during the next call.
    QVERIFY(box.MsgBoxParams(QColor(Qt::black), QColor(Qt::yellow)));
    const Seen set = Run(box, 21, "Password?").seen;
    QCOMPARE(set.entryBase, QColor(Qt::black));
    // After a call ended by a button, the field is back to a white background with navy text (0,
    // 0, 128).
    QCOMPARE(box.MsgBxMaskEdit1->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(box.MsgBxMaskEdit1->palette().color(QPalette::Text), QColor(0, 0, 128));
    // The background check proves something only if the system colour is not already black.
    QVERIFY(system != QColor(Qt::black));

    // A close request keeps the colours set for that call.
    box.MsgBoxParams(QColor(Qt::darkGreen), QColor(Qt::white));
    Run(box, 21, "Password?", [](TMsgBxDlg1& b) { b.windowHandle()->close(); });
    // The close request leaves dark green in place after the box has closed.
    QCOMPARE(box.MsgBxMaskEdit1->palette().color(QPalette::Base), QColor(Qt::darkGreen));
}

void MsgBxDlgTest::noKeyAnswers_data()
{
    QTest::addColumn<int>("previousMode");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");

    // None of these keys ends the box or sets a result, in any mode.
    QTest::newRow("mode 1, Escape") << 0 << 1 << int(Qt::Key_Escape);
    QTest::newRow("mode 2, Escape") << 0 << 2 << int(Qt::Key_Escape);
    QTest::newRow("mode 21, Escape") << 0 << 21 << int(Qt::Key_Escape);
    QTest::newRow("mode 1, Return") << 0 << 1 << int(Qt::Key_Return);
    QTest::newRow("mode 2, Return") << 0 << 2 << int(Qt::Key_Return);
    QTest::newRow("mode 2, keypad Enter") << 0 << 2 << int(Qt::Key_Enter);
    QTest::newRow("mode 2, Space") << 0 << 2 << int(Qt::Key_Space);
    // A Return in the entry field ends a mode 21 call; the next message or question must still
    // ignore Return.
    QTest::newRow("mode 1 after mode 21, Return") << 21 << 1 << int(Qt::Key_Return);
    QTest::newRow("mode 2 after mode 21, Return") << 21 << 2 << int(Qt::Key_Return);
}

void MsgBxDlgTest::noKeyAnswers()
{
    QFETCH(int, previousMode);
    QFETCH(int, mode);
    QFETCH(int, key);

    if (previousMode != 0)
        Run(*m_box, previousMode, "Before.", [](TMsgBxDlg1& b) { QTest::keyClick(b.MsgBxMaskEdit1, Qt::Key_Return); });
    bool openAfterKey = false;
    int resultAfterKey = -1;
    const QWidget* focused = nullptr;
    Run(*m_box, mode, "Sure?", [&](TMsgBxDlg1& b) {
        QCoreApplication::processEvents(); // let the box become the active window
        focused = b.focusWidget();
        Key(b, Qt::Key(key));
        QCoreApplication::processEvents();
        openAfterKey = b.isVisible();
        resultAfterKey = b.result();
        // Ends with Cancel, or with OK2 when only one button shows, so the result must be 2 or 1.
        b.OkCancelPanel->isHidden() ? b.CentralMsgBxButtonOK2->click() : b.CentralMsgBxButtonCancel->click();
    });
    QVERIFY(openAfterKey);
    QCOMPARE(resultAfterKey, 0);
    // In modes 1 and 2 no control can take the keys; in mode 21 the entry field has them.
    if (mode == MsgBxModeInput)
        QCOMPARE(focused, m_box->MsgBxMaskEdit1);
    else
        QVERIFY(focused == nullptr || focused == m_box.get());
    // Mode 1 can only end with OK2, so its result is 1; modes 2 and 21 end with Cancel, giving 2.
    QCOMPARE(m_box->TakeModalResult(), mode == 1 ? 1 : 2);
}

void MsgBxDlgTest::closeRequestAnswersSecondButton()
{
    TMsgBxDlg1& box = *m_box;
    box.ButtonParams("Yes", "No");
    // A close request on the window handle stands in for closing the frameless box. It ends the
    // box like the second button.
    const Call call = Run(box, 2, "C*Clear top window?", [](TMsgBxDlg1& b) { b.windowHandle()->close(); });
    QVERIFY2(call.endedByAct, "the close request ended the box");
    QVERIFY(!box.isVisible());
    QCOMPARE(box.TakeModalResult(), 2);
    // Unlike a button press, the close request keeps the captions for the next call.
    QCOMPARE(Run(box, 1, "C>Next.").seen.ok2Caption, QStringLiteral("Yes"));
    // That call ended with a press, which brought OK2 back to "OK".
    QCOMPARE(box.CentralMsgBxButtonOK2->text(), QStringLiteral("OK"));
}

void MsgBxDlgTest::isModalBorderlessAndOnTop()
{
    const Seen s = Run(*m_box, 1, "Noted.").seen;
    QVERIFY(s.modal);
    const Qt::WindowFlags flags = m_box->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // A frameless Dialog that stays on top; it is hidden again once CentralMessagesRtn returns.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(!m_box->isVisible());
}

void MsgBxDlgTest::answererPressesQueuedButtons()
{
    TMsgBxDlg1& box = *m_box;
    // With no shown hook set, the answerer ends each call. The results show the first call ended
    // with the second button and the two later calls with the first.
    MsgBoxAnswerer answerer;
    answerer.Queue(2);
    std::string answer;
    box.CentralMessagesRtn(2, "C*Clear top window?", answer);
    QCOMPARE(box.TakeModalResult(), 2);
    box.CentralMessagesRtn(2, "Sure?", answer);
    QCOMPARE(box.TakeModalResult(), 1);
    answerer.Queue(2);
    box.CentralMessagesRtn(1, "Program file or folder path cannot contains\rblanks.", answer);
    QCOMPARE(box.TakeModalResult(), 1);

    // Texts gives the texts exactly as passed, prefixes and CR included, in call order.
    QCOMPARE(answerer.Texts(), (std::vector<std::string>{"C*Clear top window?", "Sure?",
                                                          "Program file or folder path cannot contains\rblanks."}));
    // shown records each call's mode and its label as displayed, with the prefix removed and CR
    // turned into LF.
    QCOMPARE(answerer.shown.at(0).mode, 2);
    QCOMPARE(answerer.shown.at(0).label, std::string("Clear top window?"));
    QCOMPARE(answerer.shown.at(2).label, std::string("Program file or folder path cannot contains\nblanks."));
}

// Creates the QApplication the widgets need and runs every slot.
QTEST_MAIN(MsgBxDlgTest)
#include "MsgBxDlgTest.moc"
