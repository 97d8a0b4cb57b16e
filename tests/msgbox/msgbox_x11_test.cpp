// The message box and the pad window on a real X server with a window manager (Xvfb and openbox, both started
// here): the borderless box is dragged by the pointer through the X server's own input, and both windows open where
// they should whether the main window shows or not. Positions are read from the X server, not from Qt.
#include "GradientButton.h"
#include "MsgBxDlgUnit1.h"
#include "ProgramFixture.h"
#include "TestXServer.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

// Xlib last: its macros (None, Bool, Status) clash with the Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int kTolerance = 2;  // pixels
constexpr int kWaitMs = 5000;

Display* XDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

/// Where the window's client area is on the screen, as the X server has it.
QRect OnScreen(QWidget* window)
{
    Display* dpy = XDisplay();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, static_cast<Window>(window->winId()), &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, static_cast<Window>(window->winId()), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

bool Near(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) <= kTolerance && std::abs(a.y() - b.y()) <= kTolerance;
}

QString Text(const QPoint& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

/// Waits, processing events, until the window shows on the screen with its corner near `expected`; the corner
/// where it was last seen otherwise.
std::optional<QPoint> WaitUntilAt(QWidget* window, const QPoint& expected, QPoint& seen)
{
    const QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        QCoreApplication::processEvents();
        if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()) {
            seen = OnScreen(window).topLeft();
            if (Near(seen, expected))
                return seen;
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QTest::qWait(10);
    }
}

void PointerTo(const QPoint& p)
{
    Display* dpy = XDisplay();
    XTestFakeMotionEvent(dpy, -1, p.x(), p.y(), CurrentTime);
    XSync(dpy, False);
}

void Button(bool down)
{
    Display* dpy = XDisplay();
    XTestFakeButtonEvent(dpy, 1, down ? True : False, CurrentTime);
    XSync(dpy, False);
}

/// A real click on the button, where the X server has it; true once the box has closed.
bool ClickOn(TMsgBxDlg1& box, QWidget* button)
{
    const QPoint corner = OnScreen(&box).topLeft();
    PointerTo(corner + button->mapTo(&box, button->rect().center()));
    QTest::qWait(20);
    Button(true);
    QTest::qWait(20);
    Button(false);
    const QDeadlineTimer deadline(kWaitMs);
    while (box.isVisible() && !deadline.hasExpired())
        QTest::qWait(10);
    return !box.isVisible();
}

/// Runs `act` inside the next message box, after it has shown; whatever `act` leaves, the box ends.
void InsideNextBox(const std::function<void(TMsgBxDlg1&)>& act)
{
    TMsgBxDlg1::SetShownHook([act](TMsgBxDlg1& box) {
        act(box);
        if (box.isVisible())
            box.CentralMsgBxButtonCancel->click();
    });
}

/// The corner of a window of the given size centred over `over`, halves rounded down.
QPoint CentredOver(const QRect& over, const QSize& size)
{
    return QPoint(over.left() + over.width() / 2 - size.width() / 2, over.top() + over.height() / 2 - size.height() / 2);
}

QPoint CentredOnDesktop(const QSize& size)
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    return desktop.center() - QPoint(size.width() / 2, size.height() / 2);
}

} // namespace

class MsgBoxX11Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        int event = 0, error = 0, major = 0, minor = 0;
        QVERIFY2(XTestQueryExtension(XDisplay(), &event, &error, &major, &minor), "the X server has no XTEST");
        m_program.emplace();
        QVERIFY(m_program->start());
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanupTestCase()
    {
        TMsgBxDlg1::SetShownHook({});
        m_program.reset();
    }

    void dragMovesTheBoxByThePointersMovement_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("pressOn");
        QTest::addColumn<QList<QPoint>>("path");  // the pointer's way from the press, one point a step
        QTest::addColumn<bool>("drags");

        // A straight way in steps of at most 15 pixels, through the given corners.
        const auto way = [](std::initializer_list<QPoint> corners) {
            QList<QPoint> path;
            QPoint at;
            for (const QPoint& corner : corners) {
                const QPoint delta = corner - at;
                const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 15);
                for (int i = 1; i <= steps; ++i)
                    path.append(at + delta * i / steps);
                at = corner;
            }
            return path;
        };
        QTest::newRow("short") << 1 << "surface" << way({{6, 4}}) << true;
        QTest::newRow("ten by ten") << 2 << "surface" << way({{10, 10}}) << true;
        QTest::newRow("long") << 2 << "surface" << way({{600, 350}}) << true;
        QTest::newRow("diagonal up and left") << 1 << "surface" << way({{-320, -260}}) << true;
        QTest::newRow("negative, left only") << 2 << "surface" << way({{-500, 0}}) << true;
        QTest::newRow("down across the button row") << 2 << "surface" << way({{0, 90}, {40, 200}}) << true;
        QTest::newRow("along the button row") << 2 << "beside the buttons" << way({{300, 0}, {150, -30}}) << true;
        QTest::newRow("out and back") << 1 << "surface" << way({{-200, 100}, {0, 0}}) << true;
        QTest::newRow("one jump") << 2 << "surface" << QList<QPoint>{{250, 120}} << true;
        QTest::newRow("on the message does not drag") << 2 << "message" << way({{100, 50}}) << false;
        QTest::newRow("on the frame does not drag") << 1 << "frame" << way({{100, 50}}) << false;
    }

    void dragMovesTheBoxByThePointersMovement()
    {
        QFETCH(int, mode);
        QFETCH(QString, pressOn);
        QFETCH(QList<QPoint>, path);
        QFETCH(bool, drags);

        QString failure;
        bool answered = false;
        InsideNextBox([&](TMsgBxDlg1& box) {
            QPoint start;
            if (!WaitUntilAt(&box, box.pos(), start)) {
                failure = QStringLiteral("the box never showed where it was put: at %1").arg(Text(start));
                return;
            }
            QWidget* panel = box.CentralMsgBxLabelPanel2;
            QPoint press;  // in the box
            if (pressOn == QLatin1String("surface"))
                press = panel->mapTo(&box, QPoint(panel->width() - 20, 15));
            else if (pressOn == QLatin1String("beside the buttons"))
                press = panel->mapTo(&box, QPoint(20, box.OkCancelPanel->geometry().center().y()));
            else if (pressOn == QLatin1String("message"))
                press = box.CentralMsgBxLabel->mapTo(&box, QPoint(20, 5));
            else
                press = QPoint(1, box.height() / 2);
            const bool bare = panel->rect().contains(panel->mapFrom(&box, press))
                              && !panel->childAt(panel->mapFrom(&box, press));
            if (bare != drags) {
                failure = QStringLiteral("the press point lies wrong for this row");
                return;
            }

            const QPoint pressed = start + press;
            PointerTo(pressed);
            QTest::qWait(30);
            Button(true);
            QTest::qWait(30);
            for (const QPoint& step : path) {
                PointerTo(pressed + step);
                QTest::qWait(15);
            }
            Button(false);

            const QPoint expected = start + (drags ? path.last() : QPoint());
            QPoint seen;
            if (!WaitUntilAt(&box, expected, seen)) {
                failure = QStringLiteral("from %1 the box should have gone to %2 but is at %3")
                              .arg(Text(start), Text(expected), Text(seen));
                return;
            }
            // It stays there: nothing moves it after the release.
            QTest::qWait(200);
            seen = OnScreen(&box).topLeft();
            if (!Near(seen, expected)) {
                failure = QStringLiteral("the box went on from %1 to %2").arg(Text(expected), Text(seen));
                return;
            }
            answered = ClickOn(box, mode == 1 ? static_cast<QWidget*>(box.CentralMsgBxButtonOK2)
                                              : static_cast<QWidget*>(box.CentralMsgBxButtonOK));
        });
        std::string answer;
        MsgBxDlg1->CentralMessagesRtn(mode, "C>Drag me by my surface.", answer);
        TMsgBxDlg1::SetShownHook({});

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(answered, "the box did not take a click on its first button where it now shows");
        QCOMPARE(MsgBxDlg1->TakeModalResult(), 1);
    }

    // The box opens centred over the main window's last place, the pad window in the middle of the desktop, and
    // each at the same place every time, while the main window shows and while the pad window stands in for it.
    void boxAndPadWindowOpenAtTheSamePlacesEveryTime()
    {
        Form1->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QPoint seen;
        QVERIFY2(WaitUntilAt(Form1, Form1->geometry().topLeft(), seen), "the main window does not show where Qt has it");
        const QRect main = OnScreen(Form1);

        QList<QPoint> boxes;
        QList<QPoint> pads;
        QString failure;
        const auto showBox = [&] {
            InsideNextBox([&](TMsgBxDlg1& box) {
                const QPoint expected = CentredOver(main, box.size());
                QPoint at;
                if (!WaitUntilAt(&box, expected, at))
                    failure += QStringLiteral(" box %1 at %2 instead of %3;")
                                   .arg(boxes.size() + 1).arg(Text(at), Text(expected));
                boxes.append(at);
            });
            std::string answer;
            MsgBxDlg1->CentralMessagesRtn(1, "C>Where am I?", answer);
        };
        const auto openPadWindow = [&] {
            QTimer::singleShot(0, OTPForm2, [&] {
                const QPoint expected = CentredOnDesktop(OTPForm2->size());
                QPoint at;
                if (!WaitUntilAt(OTPForm2, expected, at))
                    failure += QStringLiteral(" pad window %1 at %2 instead of %3;")
                                   .arg(pads.size() + 1).arg(Text(at), Text(expected));
                pads.append(at);
                showBox();
                OTPForm2->CancelOTP11Click();
            });
            Form1->CreateNewOTP1ButtonClick();
            QVERIFY(Form1->isVisible());
        };

        showBox();
        showBox();
        openPadWindow();
        openPadWindow();
        showBox();
        TMsgBxDlg1::SetShownHook({});

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(boxes.size(), 5);
        QCOMPARE(pads.size(), 2);
    }

private:
    std::optional<ProgramFixture> m_program;
};

int main(int argc, char* argv[])
{
    return RunOnOwnXServer<MsgBoxX11Test>(argc, argv, "1600x1200x24", true);
}

#include "msgbox_x11_test.moc"
