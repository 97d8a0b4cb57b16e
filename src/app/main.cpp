#include "ProgramBlock.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OTP Encryption"));
    // The program ends when the main window closes, not when the last visible window does: the main window is
    // hidden while the pad window or the manual-method window is shown.
    QApplication::setQuitOnLastWindowClosed(false);

    if (!CreateForms()) {
        DestroyForms();
        return 1;
    }
    QObject::connect(Form1, &TForm1::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    ShowMainForm();
    const int status = QApplication::exec();
    DestroyForms();
    return status;
}
