#pragma once

#include "ProgramFixture.h"
#include "SyntheticInput.h"

#include <QFile>
#include <QString>

#include <string>

// The program with its windows, the built drag cursor in its System/ folder, and a recording input in place of
// the X11 one.
class TransferFixture {
public:
    TransferFixture()
    {
        QFile::copy(QStringLiteral(OTP_BUILT_PROGRAM_DIR "/System/Sight.cur"),
                    QString::fromStdString(program.path("System/Sight.cur")));
        started = program.start();
        SetSyntheticInput(&input);
    }
    ~TransferFixture() { SetSyntheticInput(nullptr); }
    TransferFixture(const TransferFixture&) = delete;
    TransferFixture& operator=(const TransferFixture&) = delete;

    ProgramFixture program;
    RecordingSyntheticInput input;
    bool started = false;
};
