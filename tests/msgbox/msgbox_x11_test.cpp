// The message box and the pad window on a real X server with a window manager (Xvfb and openbox, both started
// here): the borderless box is dragged by the pointer through the X server's own input, and both windows open where
// they should whether the main window shows or not. Positions are read from the X server, not from Qt: on a scaled
// desktop (OTP_TEST_XFT_DPI set, e.g. 192 for 200 %) the X server counts device pixels and Qt logical ones.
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
#include <QPointF>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

// Xlib last: its macros (None, Bool, Status) clash with the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

/// A point of the window given in Qt's logical pixels, in the X server's device pixels from the window's corner.
QPoint DeviceOffset(QWidget* window, const QPoint& logical)
{
    return (QPointF(logical) * window->windowHandle()->devicePixelRatio()).toPoint();
}

/// The desktop's work area as the window manager announces it on the root window; the whole root without one.
QRect WorkArea()
{
    Display* dpy = XDisplay();
    const Window root = DefaultRootWindow(dpy);
    QRect area(0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy)));
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, root, XInternAtom(dpy, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &left, &data) == Success
        && data && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        area = QRect(static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                     static_cast<int>(values[3]));
    }
    if (data)
        XFree(data);
    return area;
}

/// The window's WM_NORMAL_HINTS as the window manager reads them: its minimum and maximum size (empty when not set).
struct SizeHints {
    QSize minimum;
    QSize maximum;
};

SizeHints NormalHints(QWidget* window)
{
    XSizeHints hints{};
    long supplied = 0;
    SizeHints result;
    if (!XGetWMNormalHints(XDisplay(), static_cast<Window>(window->winId()), &hints, &supplied))
        return result;
    if (hints.flags & PMinSize)
        result.minimum = QSize(hints.min_width, hints.min_height);
    if (hints.flags & PMaxSize)
        result.maximum = QSize(hints.max_width, hints.max_height);
    return result;
}

bool Near(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) <= kTolerance && std::abs(a.y() - b.y()) <= kTolerance;
}

QString Text(const QPoint& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

QString Text(const QSize& s)
{
    return s.isValid() ? QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()) : QStringLiteral("none");
}

/// The corner of a window of the given size centred over `over`, halves rounded down.
QPoint CentredOver(const QRect& over, const QSize& size)
{
    return QPoint(over.left() + over.width() / 2 - size.width() / 2, over.top() + over.height() / 2 - size.height() / 2);
}

/// Waits, processing events, until the box shows on the screen centred over the main window, both as the X server
/// has them; the box's corner where it was last seen otherwise.
std::optional<QPoint> WaitUntilCentredOverMain(QWidget* box, QPoint& seen)
{
    const QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        QCoreApplication::processEvents();
        if (box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed()) {
            const QRect at = OnScreen(box);
            seen = at.topLeft();
            if (Near(seen, CentredOver(OnScreen(Form1), at.size())))
                return seen;
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QTest::qWait(10);
    }
}

/// Waits, processing events, until the window's place on the screen has stayed the same for a while (the window
/// manager has done with it), after it has moved away from `awayFrom` when that is given; false when that does not
/// come within the wait.
bool WaitUntilSettled(QWidget* window, const std::optional<QPoint>& awayFrom = std::nullopt)
{
    const QDeadlineTimer deadline(kWaitMs);
    std::optional<QPoint> last;
    QDeadlineTimer still;
    for (;;) {
        QCoreApplication::processEvents();
        if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()) {
            const QPoint at = OnScreen(window).topLeft();
            if (awayFrom && Near(at, *awayFrom)) {
                last.reset();
            } else if (at != last) {
                last = at;
                still = QDeadlineTimer(300);
            } else if (still.hasExpired()) {
                return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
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
    PointerTo(corner + DeviceOffset(&box, button->mapTo(&box, button->rect().center())));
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
        // The desktop's scale must have come through to Qt, or the scaled run tests nothing of its own.
        const int dpi = qEnvironmentVariableIntValue("OTP_TEST_XFT_DPI");
        QCOMPARE(Form1->windowHandle()->devicePixelRatio(), dpi > 0 ? dpi / 96.0 : 1.0);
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
            if (!WaitUntilCentredOverMain(&box, start)) {
                failure = QStringLiteral("the box never showed centred over the main window (%1): at %2")
                              .arg(Text(OnScreen(Form1).center()), Text(start));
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

            const QPoint pressed = start + DeviceOffset(&box, press);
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
        QVERIFY2(WaitUntilSettled(Form1), "the main window does not come to rest");
        const QRect main = OnScreen(Form1);

        QList<QPoint> boxes;
        QList<QPoint> pads;
        QString failure;
        const auto showBox = [&] {
            InsideNextBox([&](TMsgBxDlg1& box) {
                const QPoint expected = CentredOver(main, OnScreen(&box).size());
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
                const QPoint expected = CentredOver(WorkArea(), OnScreen(OTPForm2).size());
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

    // Wherever the main window stands, the box opens centred over it, not further out by the main window's distance
    // from the screen's corner (a place read from the X server is in device pixels, move() takes logical ones).
    void boxOpensCentredOverTheMainWindowWhereverItStands_data()
    {
        QTest::addColumn<QPointF>("place");  // the main window's corner, as shares of the room the desktop leaves it

        QTest::newRow("top left") << QPointF(0.02, 0.02);
        QTest::newRow("right half") << QPointF(0.97, 0.3);
        QTest::newRow("bottom right") << QPointF(0.97, 0.97);
        QTest::newRow("left, low") << QPointF(0.1, 0.85);
    }

    void boxOpensCentredOverTheMainWindowWhereverItStands()
    {
        QFETCH(QPointF, place);

        Form1->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY2(WaitUntilSettled(Form1), "the main window does not come to rest");
        const QPoint home = Form1->pos();
        const QPoint before = OnScreen(Form1).topLeft();
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize room = desktop.size() - Form1->frameGeometry().size();
        Form1->move(desktop.topLeft()
                    + QPoint(qRound(room.width() * place.x()), qRound(room.height() * place.y())));
        QVERIFY2(WaitUntilSettled(Form1, before), "the main window did not move");

        QString failure;
        InsideNextBox([&](TMsgBxDlg1& box) {
            QPoint at;
            if (!WaitUntilCentredOverMain(&box, at))
                failure = QStringLiteral("the main window's centre is at %1, the box's corner at %2 (size %3)")
                              .arg(Text(OnScreen(Form1).center()), Text(at), Text(OnScreen(&box).size()));
        });
        std::string answer;
        MsgBxDlg1->CentralMessagesRtn(2, "Am I over the main window?", answer);
        TMsgBxDlg1::SetShownHook({});

        const QPoint moved = OnScreen(Form1).topLeft();
        Form1->move(home);
        QVERIFY2(WaitUntilSettled(Form1, moved), "the main window did not go back");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The box is laid out anew for every message and has no border: its minimum and maximum size, as the window
    // manager reads them, are its size at every showing, so that no window manager lets the user resize it.
    void boxOffersNoOtherSizeAtAnyShowing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");

        const QString wrapped = QStringLiteral("The pad file could not be read, so no message can be encrypted now. "
                                               "Check the folder and start again.");
        QTest::newRow("compact, short") << 1 << QStringLiteral("C>Short.");
        QTest::newRow("compact, wide") << 2 << QStringLiteral("C*") + QString(90, QLatin1Char('W'));
        QTest::newRow("standard, wrapped") << 2 << wrapped;
        QTest::newRow("entry") << 21 << QStringLiteral("Password:");
        QTest::newRow("empty") << 1 << QString();
        QTest::newRow("compact, short again") << 1 << QStringLiteral("C>Short.");
    }

    void boxOffersNoOtherSizeAtAnyShowing()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);

        QString failure;
        InsideNextBox([&](TMsgBxDlg1& box) {
            // At a fractional scale Qt rounds the window's edges but the hints' size: they may differ by a pixel.
            const qreal ratio = box.windowHandle()->devicePixelRatio();
            const int slack = ratio == std::floor(ratio) ? 0 : 1;
            const auto fits = [slack](const QSize& hint, const QSize& size) {
                return hint.isValid() && std::abs(hint.width() - size.width()) <= slack
                       && std::abs(hint.height() - size.height()) <= slack;
            };
            const QDeadlineTimer deadline(kWaitMs);
            for (;;) {
                QCoreApplication::processEvents();
                if (box.windowHandle() && box.windowHandle()->isExposed()) {
                    const QSize size = OnScreen(&box).size();
                    const SizeHints hints = NormalHints(&box);
                    if (hints.minimum == hints.maximum && fits(hints.minimum, size))
                        return;
                    if (deadline.hasExpired()) {
                        failure = QStringLiteral("the box is %1, its minimum size %2, its maximum size %3")
                                      .arg(Text(size), Text(hints.minimum), Text(hints.maximum));
                        return;
                    }
                } else if (deadline.hasExpired()) {
                    failure = QStringLiteral("the box never showed");
                    return;
                }
                QTest::qWait(10);
            }
        });
        std::string answer;
        MsgBxDlg1->CentralMessagesRtn(mode, text.toStdString(), answer);
        TMsgBxDlg1::SetShownHook({});

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private:
    std::optional<ProgramFixture> m_program;
};

int main(int argc, char* argv[])
{
    // A scaled desktop sets Xft.dpi, as X11 desktops do for 150 % (144) and 200 % (192); its screen grows with the
    // scale, so that the desktop has the same room in logical pixels.
    const int dpi = qEnvironmentVariableIntValue("OTP_TEST_XFT_DPI");
    if (dpi <= 0)
        return RunOnOwnXServer<MsgBoxX11Test>(argc, argv, "1600x1200x24", true);
    const std::string screen = std::to_string(1600 * dpi / 96) + "x" + std::to_string(1200 * dpi / 96) + "x24";
    return RunOnOwnXServer<MsgBoxX11Test>(argc, argv, screen, true, "Xft.dpi:\t" + std::to_string(dpi) + "\n");
}

#include "msgbox_x11_test.moc"
