#include "SyntheticInput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace {
SyntheticInput* g_installed = nullptr;
}

void SendChord(SyntheticInput& input, SyntheticInput::Key key)
{
    input.keyEvent(SyntheticInput::Key::Control, true);
    input.keyEvent(key, true);
    input.keyEvent(key, false);
    input.keyEvent(SyntheticInput::Key::Control, false);
}

const char* KeyName(SyntheticInput::Key key)
{
    switch (key) {
    case SyntheticInput::Key::Control:
        return "Control";
    case SyntheticInput::Key::A:
        return "A";
    case SyntheticInput::Key::C:
        return "C";
    case SyntheticInput::Key::V:
        return "V";
    case SyntheticInput::Key::End:
        return "End";
    }
    return "?";
}

SyntheticInput& CurrentSyntheticInput()
{
    return g_installed ? *g_installed : X11SyntheticInput();
}

void SetSyntheticInput(SyntheticInput* input)
{
    g_installed = input;
}

void PauseProcessingEvents(int milliseconds)
{
    // A local loop rather than a sleep: under X11 another program's paste asks us for the clipboard we own.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void RecordingSyntheticInput::record(std::string event)
{
    events.push_back(event);
    if (onEvent)
        onEvent(event);
}

void RecordingSyntheticInput::keyEvent(Key key, bool down)
{
    record(std::string(KeyName(key)) + (down ? " down" : " up"));
}

void RecordingSyntheticInput::leftClick()
{
    record("click");
}

bool RecordingSyntheticInput::waitForFocusToLeave(int)
{
    processEvents();
    return !focusStaysOwn;
}

void RecordingSyntheticInput::processEvents()
{
    QCoreApplication::processEvents();
}

void RecordingSyntheticInput::pause(int milliseconds)
{
    processEvents();
    record("pause " + std::to_string(milliseconds));
}
