#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Input that the program types and clicks into other programs (the Send and Retrieve handles). Key events go to the
// window that has the keyboard focus, the click to the window under the pointer, when the desktop delivers them.
class SyntheticInput {
public:
    enum class Key { Control, A, C, V, End };

    virtual ~SyntheticInput() = default;

    /// True when input can be put into the desktop's input stream (an X server with the XTEST extension).
    virtual bool isAvailable() = 0;
    /// One key-down or key-up event of the key.
    virtual void keyEvent(Key key, bool down) = 0;
    /// A left-button press and release at the pointer's current position.
    virtual void leftClick() = 0;
    /// True when the window under the pointer is one of this program's own: a click there would hit the program.
    virtual bool pointerOnOwnWindow() = 0;
    /// Waits, processing events, until the keyboard focus is in no window of this program; false when it still is
    /// after the given time.
    virtual bool waitForFocusToLeave(int milliseconds) = 0;
    /// Gives the keyboard focus back to one of the program's windows after another program took it; where no
    /// window manager hands out the focus, it is set directly.
    virtual void takeFocus(QWidget& window) = 0;
    /// Dispatches the events that are waiting, then returns.
    virtual void processEvents() = 0;
    /// Waits the given time while processing events: the program keeps answering requests for the clipboard it owns.
    virtual void pause(int milliseconds) = 0;
};

/// The chord Ctrl+key: Control down, key down, key up, Control up.
void SendChord(SyntheticInput& input, SyntheticInput::Key key);

/// Name of a key as the fake records it ("Control", "A", "C", "V", "End").
const char* KeyName(SyntheticInput::Key key);

/// The input the program uses: the X11 one unless a test has installed another.
SyntheticInput& CurrentSyntheticInput();

/// Installs the input the program uses (not owned); nullptr restores the X11 one.
void SetSyntheticInput(SyntheticInput* input);

/// Waits the given time in a local event loop, so that every event is processed meanwhile.
void PauseProcessingEvents(int milliseconds);

/// The X11 input through XTest, on the X connection of the running application.
SyntheticInput& X11SyntheticInput();

// Records what the program would type and click, for tests; events are dispatched at every processEvents and pause,
// but no time passes.
class RecordingSyntheticInput : public SyntheticInput {
public:
    bool isAvailable() override { return available; }
    void keyEvent(Key key, bool down) override;
    void leftClick() override;
    bool pointerOnOwnWindow() override { return pointerOnOwn; }
    bool waitForFocusToLeave(int milliseconds) override;
    void takeFocus(QWidget&) override {}
    void processEvents() override;
    void pause(int milliseconds) override;

    bool available = true;
    bool pointerOnOwn = false;
    bool focusStaysOwn = false;
    /// "click", "Control down", "V up", "pause 500"...
    std::vector<std::string> events;
    /// Called after each event is recorded, with its name: a test plays the other program here.
    std::function<void(const std::string& event)> onEvent;

private:
    void record(std::string event);
};
