// Pad creation on an X server of the test's own (Xvfb, no window manager, no compositor): what the screen shows of
// the pad window while the generator runs. Nothing repaints during the run, so only what was painted before it
// counts.
#include "GradientButton.h"
#include "MsgBxDlgUnit1.h"
#include "PanelShot.h"
#include "ProcessRunner.h"
#include "ProgramFixture.h"
#include "Unit1.h"
#include "TestXServer.h"
#include "otpunit2.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QColor kNavy(0, 0, 128);

QImage screenShot(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

/// The rows of the area that are navy from end to end: the question box's frame draws such rows over the whole
/// part of the box in the area; text and the password masks never fill a row.
int navyRows(const QImage& shot, const QRect& area)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool navy = true;
        for (int x = area.left(); navy && x <= area.right(); ++x)
            navy = QColor(shot.pixel(x, y)) == kNavy;
        rows += navy ? 1 : 0;
    }
    return rows;
}

/// Waits until the screen shows the window as it paints itself now (nothing of what stood over it left); false after
/// a generous time.
bool waitUntilShownAsPainted(QWidget* window)
{
    const QDeadlineTimer deadline(30000);
    for (;;) {
        QTest::qWait(20);
        const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = screenShot(window->geometry()).convertToFormat(QImage::Format_RGB32);
        if (painted == shown)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

/// Looks at the screen when the generator is started, then writes the asked raw page lines as a generator would.
class ScreenAtGeneratorStart : public ProcessRunner {
public:
    ScreenAtGeneratorStart() { SetProcessRunner(this); }
    ~ScreenAtGeneratorStart() override { SetProcessRunner(nullptr); }

    ProcessResult Run(const std::string&, const std::vector<std::string>& arguments, std::string_view) override
    {
        if (runs++ == 0) {
            window = screenShot(OTPForm2->geometry());
            panel = screenShot(QRect(OTPForm2->mapToGlobal(QPoint(0, 0)) + OTPForm2->Panel1->pos(),
                                     OTPForm2->Panel1->size()));
        }
        std::ofstream out(arguments.back(), std::ios::binary | std::ios::trunc);
        const int lines = std::stoi(arguments.at(2).substr(2));
        for (int k = 1; k <= lines; ++k)
            out << k << ") 11111 22222 33333 44444 55555 66666 77777 88888 99999 00000 "
                        "12345 67890 13579 24680 11223 34455 66778 89900 10101 20202\r\n";
        return {ProcessResult::Outcome::Exited, 0};
    }

    int runs = 0;
    QImage window;  // the pad window's place on the screen
    QImage panel;   // the standby panel's place
};

} // namespace

class PadWindowX11Test : public QObject {
    Q_OBJECT
private slots:
    void onlyTheStandbyPanelCoversThePadWindowDuringCreation()
    {
        ProgramFixture program({.sendPad = MakePad(101, 2, 1), .receivePad = MakePad(101, 2, 2)});
        QVERIFY(program.start());
        ScreenAtGeneratorStart generator;
        QRect boxOverWindow;      // the part of the pad window that the box covered, in the window's coordinates
        int boxFrameRows = 0;     // the rows of its frame (top and bottom) on the screen while it stood there
        TMsgBxDlg1::SetShownHook([&](TMsgBxDlg1& box) {
            if (QTest::qWaitForWindowExposed(&box)) {
                boxOverWindow = box.geometry().intersected(OTPForm2->geometry()).translated(-OTPForm2->pos());
                const QDeadlineTimer deadline(5000);
                while (boxOverWindow.isValid() && !deadline.hasExpired()) {
                    const QImage shot = screenShot(OTPForm2->geometry());
                    boxFrameRows = navyRows(shot, boxOverWindow);
                    if (boxFrameRows >= 2)
                        break;
                    QTest::qWait(20);
                }
            }
            box.CentralMsgBxButtonOK->click();
        });

        bool ran = false;
        bool painted = false;
        QObject whileShown;
        QTimer::singleShot(0, &whileShown, [&ran, &painted] {
            ran = true;
            if (QTest::qWaitForWindowExposed(OTPForm2)) {
                OTPForm2->CheckBox1->click();
                OTPForm2->SenderPW1->setText(QStringLiteral("send-password"));
                OTPForm2->ReceiverPW1->setText(QStringLiteral("receive-password"));
                OTPForm2->SharedPW1->setText(QStringLiteral("shared-password"));
                OTPForm2->CheckBox1->click();
                // The user presses the button on the window as it shows now.
                painted = waitUntilShownAsPainted(OTPForm2);
                OTPForm2->CreateNewOTP1->click();
            }
            if (OTPForm2->isVisible())
                OTPForm2->close();
        });
        Form1->CreateNewOTP1->click();
        TMsgBxDlg1::SetShownHook({});
        QVERIFY(ran);
        QVERIFY2(painted, "the screen never showed the pad window as it paints itself");

        QCOMPARE(generator.runs, 2);
        QVERIFY2(boxOverWindow.width() >= 100, "the question box did not stand over the pad window");
        QVERIFY2(boxFrameRows >= 2, "the question box never showed on the screen");
        QVERIFY(ShowsRedPanelWithYellowCaption(generator.panel));
        QCOMPARE(navyRows(generator.window, boxOverWindow), 0);
    }
};

int main(int argc, char* argv[])
{
    return RunOnOwnXServer<PadWindowX11Test>(argc, argv, "1280x1024x24", false);
}

#include "pad_window_x11_test.moc"
