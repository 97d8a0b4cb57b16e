// A pad memo whose text waits for its document answers the text model exactly as one whose document is built.
#include "PadMemo.h"
#include "ProgramFixture.h"
#include "WindowLook.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <string.h>

// Freed memory is watched for key pages: every block freed while watching is searched for a marker that only the
// pad's lines hold, in bytes and in UTF-16, and a block that grows while watched always moves, so a grown-out copy
// is freed and seen. An address sanitizer has its own allocator: no watch there.
#if defined(__SANITIZE_ADDRESS__)
#define WATCHES_FREED_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature rather than through the predefined
// macro, so both tests are needed to switch the watch off.
#define WATCHES_FREED_MEMORY 0
#endif
#endif
#ifndef WATCHES_FREED_MEMORY
// Neither test found a sanitizer, so the replacements of free and realloc below are compiled in.
#define WATCHES_FREED_MEMORY 1
#endif

namespace {
// Each line of the key pad in readingPadTextLeavesNoKeyInFreedMemory starts with this marker, so
// any freed block holding it once held pad text.
constexpr char kKeyMarker[] = "Zq8KeyPage";
// Set only around the reads in readingPadTextLeavesNoKeyInFreedMemory; it is atomic so that a free
// on any thread can read it without a data race.
std::atomic<bool> watchingFreed{false};
// Counts freed blocks, not hits: a block holding the marker in both forms adds one. The test
// expects it to stay zero.
std::atomic<int> freedWithKey{0};
} // namespace

#if WATCHES_FREED_MEMORY
extern "C" {
// These entry points reach the C library's own allocator, so the replacements below can allocate
// and free without calling themselves again.
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

// Defining free in the program takes the place of the library's free, so every free in the
// process, Qt's included, passes through here.
void free(void* block)
{
    // A null block and any free outside the watch skip the search and go straight to the real
    // free.
    if (block && watchingFreed.load(std::memory_order_relaxed)) {
        // The usable size covers the whole block, slack past the requested size included, so
        // leftovers in the tail are searched as well.
        const std::size_t size = malloc_usable_size(block);
        // sizeof counts the literal's terminating NUL, which the search must not require, so one
        // is taken off.
        constexpr std::size_t length = sizeof kKeyMarker - 1;
        // The UTF-16 form of the marker, as a QString holds these ASCII letters on a little-endian
        // machine: each byte followed by a zero byte.
        char wide[2 * length];
        for (std::size_t i = 0; i < length; ++i) {
            wide[2 * i] = kKeyMarker[i];
            wide[2 * i + 1] = 0;
        }
        // Both the byte form and the UTF-16 form count, since pad text lives in std::string and in
        // Qt's documents.
        if (memmem(block, size, kKeyMarker, length) || memmem(block, size, wide, sizeof wide))
            freedWithKey.fetch_add(1, std::memory_order_relaxed);
    }
    // The block is freed only after it has been searched, so the search reads memory the program
    // still owns.
    __libc_free(block);
}

// While watching, a grown or shrunk block always moves, so the old copy goes through the watched
// free instead of lingering in place.
void* realloc(void* block, std::size_t size)
{
    // A null block acts as malloc and a zero size has the library's own meaning, so both, and
    // every call outside the watch, keep the library's behaviour.
    if (!block || size == 0 || !watchingFreed.load(std::memory_order_relaxed))
        return __libc_realloc(block, size);
    // The copy takes the smaller of the new size and the old usable size: a shrink copies what
    // fits, a growth copies the whole old block.
    void* moved = __libc_malloc(size);
    if (moved) {
        std::memcpy(moved, block, std::min(size, malloc_usable_size(block)));
        // Goes through the replacement free above, so the old block is searched before it is
        // released.
        free(block);
    }
    // When the new block cannot be had, null is returned and the old block stays allocated and
    // untouched, as realloc leaves it.
    return moved;
}
}
#endif

namespace {

// Percent-encodes every byte but unreserved characters and the space, so "A\r\n" shows as
// "A%0D%0A" and breaks, NULs and high bytes are visible in a failed comparison.
QString shown(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toPercentEncoding(" "));
}

/// Every call of the text model, with its answer. TextSize and TextFromLine count bytes, so only for byte text.
QStringList model(const TPadMemo& memo, bool bytes)
{
    // Each answer goes into one list, so a single QCOMPARE of two models shows the first call
    // whose answer differs.
    QStringList calls;
    calls << "Text " + shown(memo.Text());
    const int count = memo.LineCount();
    calls << QStringLiteral("LineCount %1").arg(count);
    // The loop runs from one before the first line to two past the count, so answers for lines out
    // of range are compared too.
    for (int i = -1; i <= count + 1; ++i)
        calls << QStringLiteral("Line(%1) ").arg(i) + shown(memo.Line(i));
    QStringList lines;
    for (const std::string& line : memo.Lines())
        lines << shown(line);
    calls << "Lines " + lines.join(QLatin1Char('|'));
    // TextSize and TextFromLine are compared only for byte text, the only kind for which they
    // count bytes.
    if (bytes) {
        calls << QStringLiteral("TextSize %1").arg(memo.TextSize());
        // First lines up to count + 1 include the first line past the end and one beyond it.
        for (int first = 0; first <= count + 1; ++first)
            calls << QStringLiteral("TextFromLine(%1) ").arg(first)
                    + shown(memo.TextFromLine(static_cast<std::size_t>(first)));
    }
    calls << QStringLiteral("HoldsFileText %1").arg(memo.HoldsFileText() ? 1 : 0);
    return calls;
}

// Holds each byte value once, CR and LF included as lone bytes, with a CR LF after bytes 36, 73,
// 110, 147, 184 and 221; byte 255 ends the text with no break after it.
std::string allBytes()
{
    std::string text;
    for (int b = 0; b < 256; ++b) {
        text += static_cast<char>(b);
        if (b % 37 == 36)
            text += "\r\n";
    }
    return text;
}

/// A pad memo as the windows have them: a pad view's size and font, no scroll bars, disabled.
TPadMemo* disabledPad(QWidget* window, int left)
{
    // The window is the parent and owns the memo, so the tests never delete it.
    auto* pad = new TPadMemo(window);
    pad->setGeometry(left, 0, 122, 467);
    pad->setFont(Verdana(8));
    pad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pad->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pad->setEnabled(false);
    return pad;
}

/// A live pad as the pad window has it: locked and unlocked in place.
TPadMemo* livePad(QWidget* window, int left)
{
    TPadMemo* pad = disabledPad(window, left);
    // A live pad is only 249 high against the disabled pad's 467, and keeps its document when
    // disabled so that a lock and an unlock happen in place.
    pad->resize(122, 249);
    pad->setFocusPolicy(Qt::ClickFocus);
    pad->SetKeepsDocumentWhenDisabled(true);
    return pad;
}

} // namespace

// Each slot builds pad memos in two states and requires them to answer, and where shown to paint,
// the same.
class PadMemoTest : public QObject {
    Q_OBJECT
private slots:
    void waitingTextAnswersAsTheDocument_data()
    {
        QTest::addColumn<QByteArray>("text");
        // False for the UTF-8 rows, whose TextSize and TextFromLine the model leaves out because
        // they count bytes only for byte text.
        QTest::addColumn<bool>("bytes");
        QTest::newRow("empty text") << QByteArray("") << true;
        QTest::newRow("a lone break") << QByteArray("\r\n") << true;
        QTest::newRow("pad pages") << QByteArray("OTP 101\r\n12345 67890\r\n\r\nOTP 102\r\n11111 22222\r\n\r\n") << true;
        QTest::newRow("no final break") << QByteArray("OTP 101\r\n12345") << true;
        QTest::newRow("lone LF breaks lines") << QByteArray("A\nB\r\nC\n") << true;
        QTest::newRow("lone LF first") << QByteArray("\nA") << true;
        QTest::newRow("lone CR stays in its line") << QByteArray("11111 \r22222\r\n33333\r") << true;
        QTest::newRow("CR before CR LF") << QByteArray("A\r\r\nB\r\r") << true;
        QTest::newRow("LF CR") << QByteArray("A\n\rB\n\r") << true;
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\nA\r\n\r\n\n") << true;
        QTest::newRow("every byte") << QByteArray::fromStdString(allBytes()) << true;
        static constexpr char highBytes[] = "\x00\x80\xFF\r\n\xA0\x85\xE9\x00";
        QTest::newRow("NUL and high bytes") << QByteArray(highBytes, sizeof highBytes - 1) << true;
        QTest::newRow("UTF-8 text") << QByteArray("\xC3\xA9T\xC3\xA9\r\nA\nB\rC") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("\xFF\xC3\r\n\xE2\x80") << false;
        QTest::newRow("line and paragraph separators") << QByteArray("A\xE2\x80\xA8" "B\xE2\x80\xA9" "C\r\n") << false;
        QTest::newRow("frame marks") << QByteArray("A\xEF\xB7\x90" "B\xEF\xB7\x91" "C") << false;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "A\r\n") << false;
    }
    // Compares a memo whose text waits with one built at once, through dropped lines, copies into
    // a view, line edits, a new text and a show.
    void waitingTextAnswersAsTheDocument()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, bytes);
        TPadMemo built;
        built.SetByteText(bytes);
        built.SetText(text.toStdString());
        TPadMemo waiting;
        waiting.SetByteText(bytes);
        waiting.SetTextLater(std::make_shared<const std::string>(text.toStdString()));
        // The waiting memo answers every model call without a document laid out, and still waits
        // afterwards.
        QCOMPARE(model(waiting, bytes), model(built, bytes));
        QVERIFY(waiting.TextIsDeferred());

        // The document built later is the one built at once.
        TPadMemo laidOut;
        laidOut.SetByteText(bytes);
        laidOut.SetTextLater(std::make_shared<const std::string>(text.toStdString()));
        // Forcing the deferred text builds the same plain text and the same block count as SetText
        // did.
        laidOut.ApplyDeferredText();
        QVERIFY(!laidOut.TextIsDeferred());
        QCOMPARE(laidOut.toPlainText(), built.toPlainText());
        QCOMPARE(laidOut.document()->blockCount(), built.document()->blockCount());
        QCOMPARE(model(laidOut, bytes), model(built, bytes));

        // The drops add up: after 0, 1 and 2 lines, three lines are gone from the front of both
        // memos.
        for (const std::size_t count : {0, 1, 2}) {
            built.DropFrontLines(count);
            waiting.DropFrontLines(count);
            QCOMPARE(model(waiting, bytes), model(built, bytes));
        }

        // A hidden view takes the waiting text as it is.
        TPadMemo builtView;
        builtView.SetByteText(bytes);
        builtView.CopyFrom(built);
        TPadMemo view;
        view.SetByteText(bytes);
        // The view starts out not holding file text, so the copy must carry HoldsFileText across
        // for the model to match.
        view.SetHoldsFileText(false);
        view.CopyFrom(waiting);
        QCOMPARE(model(view, bytes), model(builtView, bytes));
        QVERIFY(view.TextIsDeferred());

        std::vector<std::string> lines = waiting.Lines();
        // A line with a lone CR and an empty last line test how SetLines joins lines whose text
        // could be read as breaks.
        lines.push_back("X\rY");
        lines.push_back("");
        built.SetLines(lines);
        waiting.SetLines(lines);
        QCOMPARE(model(waiting, bytes), model(built, bytes));
        built.DeleteLine(0);
        waiting.DeleteLine(0);
        QCOMPARE(model(waiting, bytes), model(built, bytes));
        built.SetText(text.toStdString());
        waiting.SetText(text.toStdString());
        QCOMPARE(model(waiting, bytes), model(built, bytes));
        // A new text on the waiting memo waits again rather than building its document.
        QVERIFY(waiting.TextIsDeferred());

        // A view that took the pad's text follows it by the same removal.
        builtView.CopyFrom(built);
        view.CopyFrom(waiting);
        QCOMPARE(model(view, bytes), model(builtView, bytes));
        QVERIFY(view.TextIsDeferred());
        built.DropFrontLines(1);
        waiting.DropFrontLines(1);
        builtView.CopyFrom(built);
        view.CopyFrom(waiting);
        QCOMPARE(model(view, bytes), model(builtView, bytes));

        // A cleared view no longer holds the pad's text: the next copy brings it back.
        view.Clear();
        builtView.Clear();
        QCOMPARE(model(view, bytes), model(builtView, bytes));
        view.CopyFrom(waiting);
        builtView.CopyFrom(built);
        QCOMPARE(model(view, bytes), model(builtView, bytes));

        // Showing the memo lays out its text, after which it must match the memo built at once.
        waiting.show();
        QVERIFY(!waiting.TextIsDeferred());
        QCOMPARE(waiting.toPlainText(), built.toPlainText());
        QCOMPARE(model(waiting, bytes), model(built, bytes));
        // Dropping more lines than the memo holds must leave it as the built one is left.
        built.DropFrontLines(100);
        waiting.DropFrontLines(100);
        QCOMPARE(model(waiting, bytes), model(built, bytes));
    }

    void disabledPadLooksAsIfItLaidOutItsWholeText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("longText");  // more lines than the memo shows
        QTest::newRow("60 pages") << QByteArray::fromStdString(MakePad(1, 60)) << true;
        QTest::newRow("two pages") << QByteArray::fromStdString(MakePad(101, 2)) << false;
        QTest::newRow("no final break") << QByteArray::fromStdString(MakePad(7, 30)) + "OTP 037" << true;
        QTest::newRow("lone CRs and lone LFs")
            << QByteArray::fromStdString(MakePad(1, 20)).replace("OTP", "O\rTP").replace("\r\n1", "\n1") << true;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void disabledPadLooksAsIfItLaidOutItsWholeText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, longText);
        QWidget window;
        window.resize(260, 480);
        TPadMemo* head = disabledPad(&window, 0);
        TPadMemo* whole = disabledPad(&window, 130);
        // Only the second memo lays out its whole text while disabled; the first shows its head,
        // and the test requires the two to look and answer alike.
        whole->SetShowsHeadWhileDisabled(false);
        head->SetText(text.toStdString());
        whole->SetText(text.toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(model(*head, true), model(*whole, true));
        QCOMPARE(head->grab().toImage(), whole->grab().toImage());
        // For a long text the head memo must have laid out fewer than about half the blocks of the
        // whole one.
        if (longText)
            QVERIFY2(head->document()->blockCount() < whole->document()->blockCount() / 2 + 1,
                     qPrintable(QString::number(head->document()->blockCount())));

        // Pages used from the front and a copy into another pad still show as the whole text would.
        head->DropFrontLines(6);
        whole->DropFrontLines(6);
        TPadMemo* view = disabledPad(&window, 0);
        view->show();
        // The copy goes into a fresh memo placed over the head memo, and must look as the whole
        // text would after the drop.
        view->CopyFrom(*head);
        QCOMPARE(model(*view, true), model(*whole, true));
        QCOMPARE(view->grab().toImage(), whole->grab().toImage());
        QCOMPARE(head->grab().toImage(), whole->grab().toImage());
    }

    void livePadKeepsItsPlaceAcrossLockAndUnlock()
    {
        const std::string pad = MakePad(1, 999);
        QWidget window;
        window.resize(260, 260);
        TPadMemo* live = livePad(&window, 0);
        live->SetText(pad);
        // What the pad looks like at that place: a memo that lays out its whole text and is never unlocked.
        TPadMemo* whole = livePad(&window, 130);
        whole->SetShowsHeadWhileDisabled(false);
        whole->SetText(pad);
        // The reference memo is given the same caret and scroll as the live one below, so their
        // images can be compared once the live one is locked.
        whole->SetSelStart(12801);
        whole->verticalScrollBar()->setValue(585);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        live->setEnabled(true);
        live->SetSelStart(12801);
        live->verticalScrollBar()->setValue(585);
        QCoreApplication::processEvents();
        const auto place = [live] {
            return QStringLiteral("scroll %1, first line %2, caret %3")
                .arg(live->verticalScrollBar()->value())
                .arg(live->cursorForPosition(QPoint(0, 0)).blockNumber())
                .arg(live->textCursor().position());
        };
        // The place every lock and unlock must keep: the scroll value, the top block number and
        // the caret as set.
        const QString scrolled = QStringLiteral("scroll 585, first line 585, caret 12801");
        QCOMPARE(place(), scrolled);

        live->setEnabled(false);
        QCoreApplication::processEvents();
        QCOMPARE(place(), scrolled);
        QCOMPARE(live->grab().toImage(), whole->grab().toImage());
        live->setEnabled(true);
        QCoreApplication::processEvents();
        QCOMPARE(place(), scrolled);

        // An edit at the caret stays, and so does the place, through the next lock and unlock.
        QTest::keyClicks(live, QStringLiteral("77"));
        std::string edited = pad;
        // The document counts one position for each break, while Text holds CR LF, so each line
        // above the caret adds one byte: in block n the edit sits at byte 12801 + n.
        edited.insert(static_cast<std::size_t>(12801 + live->textCursor().blockNumber()), "77");
        QCOMPARE(live->Text(), edited);
        // Typing may scroll to keep the caret in view, so the scroll is set back before the place
        // is read.
        live->verticalScrollBar()->setValue(585);
        const QString typed = QStringLiteral("scroll 585, first line 585, caret 12803");
        QCOMPARE(place(), typed);
        live->setEnabled(false);
        QCoreApplication::processEvents();
        QCOMPARE(place(), typed);
        QCOMPARE(live->Text(), edited);
        QCOMPARE(live->TextFromLine(0), edited);
        live->setEnabled(true);
        QCOMPARE(place(), typed);
        QCOMPARE(live->Text(), edited);

        // A new text while locked shows from its start, with only its head laid out again.
        live->setEnabled(false);
        // A new text while locked returns the place to the start and lays out fewer than 100
        // blocks.
        live->SetText(pad);
        QCOMPARE(place(), QStringLiteral("scroll 0, first line 0, caret 0"));
        QVERIFY(live->document()->blockCount() < 100);
        QCOMPARE(live->Text(), pad);
    }

    void readingPadTextLeavesNoKeyInFreedMemory()
    {
        // Under the sanitizer the replacements are not compiled, so there is nothing to watch.
        if (!WATCHES_FREED_MEMORY)
            QSKIP("the address sanitizer's allocator takes the place of the watch on freed memory");
        std::string pad;
        // Every third line, starting with the first, ends in CR CR LF, so lone CRs are read as
        // well; the numbers vary each line's length.
        for (int line = 0; line < 600; ++line)
            pad += std::string(kKeyMarker) + std::to_string(line * 7919 % 100000) + (line % 3 ? "\r\n" : "\r\r\n");
        QWidget window;
        window.resize(130, 260);
        TPadMemo* live = livePad(&window, 0);
        live->SetText(pad);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Unlocked and locked again: the text is read from the whole document.
        live->setEnabled(true);
        live->setEnabled(false);
        QVERIFY(!live->TextIsDeferred());
        TPadMemo hiddenView;
        hiddenView.setEnabled(false);

        // explicit_bzero cannot be dropped by the compiler, so each copy is zeroed before its
        // destructor frees it.
        const auto wipe = [](std::string& text) { explicit_bzero(text.data(), text.size()); };
        const std::string afterFirstLine = pad.substr(pad.find('\n') + 1);
        // The counter is reset before the watch starts, so only frees during the reads below are
        // counted.
        freedWithKey = 0;
        watchingFreed = true;
        bool same = false;
        {
            std::string text = live->Text();
            std::string rest = live->TextFromLine(1);
            std::string line = live->Line(598);
            std::vector<std::string> lines = live->Lines();
            // Compared before the wipes, which would otherwise make every copy equal and empty.
            same = text == pad && rest == afterFirstLine && line == lines[598];
            wipe(text);
            wipe(rest);
            wipe(line);
            for (std::string& each : lines)
                wipe(each);
            // A copy into an unshown, disabled view, a deleted line and a read and write of its
            // lines must leave no key in freed memory either.
            hiddenView.CopyFrom(*live);
            hiddenView.DeleteLine(0);
            lines = hiddenView.Lines();
            hiddenView.SetLines(lines);
            for (std::string& each : lines)
                wipe(each);
        }
        // Watching stops only after the block, so every destructor in it has run.
        watchingFreed = false;
        QVERIFY(same);
        QCOMPARE(freedWithKey.load(), 0);
        // The 600 lines less the one deleted.
        QCOMPARE(hiddenView.LineCount(), 599);
    }

    void unlockedPadHoldsItsWholeTextForEditing()
    {
        const std::string pad = MakePad(1, 100);
        QWidget window;
        window.resize(130, 480);
        TPadMemo* live = disabledPad(&window, 0);
        live->setFocusPolicy(Qt::ClickFocus);
        live->SetText(pad);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Disabled, only the head of the text is laid out.
        QVERIFY(live->document()->blockCount() < 100);

        live->setEnabled(true);
        // Unlocking lays out the whole text, every block of it, so the edits below reach its end.
        QCOMPARE(live->document()->blockCount(), 601);
        QTest::mouseClick(live->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Ctrl+End puts the caret after the last break, so the typed text becomes a new last line.
        QTest::keyClick(live, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(live, QStringLiteral("OTP 999"));
        QCOMPARE(live->Text(), pad + "OTP 999");

        // Locked again: the edit stays in the text, and only the head is laid out.
        live->setEnabled(false);
        QVERIFY(live->document()->blockCount() < 100);
        QCOMPARE(live->Text(), pad + "OTP 999");
        QCOMPARE(live->LineCount(), 601);
        QCOMPARE(live->Line(600), std::string("OTP 999"));
        // The last line comes back from TextFromLine with a CR LF after it, though Text ends with
        // no break.
        QCOMPARE(live->TextFromLine(600), std::string("OTP 999\r\n"));
    }
};

QTEST_MAIN(PadMemoTest)
#include "pad_memo_test.moc"
