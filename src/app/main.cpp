/*
 * Creates the windows, runs the event loop until the main window closes, then destroys them.
 */
#include "ProgramBlock.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OTP Encryption"));

    if (!CreateForms()) {
        DestroyForms();
        return 1;
    }
    // Queued, so the quit runs from the event loop once the emitting code has returned.
    QObject::connect(Form1, &TForm1::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    ShowMainForm();
    const int status = QApplication::exec();
    DestroyForms();
    return status;
}
