#pragma once

#include <deque>
#include <string>
#include <vector>

// Answers every message box shown while it lives, through the box's real buttons, and records what it showed.
class MsgBoxAnswerer {
public:
    struct Shown {
        int mode;
        std::string text;   // the text the caller passed, prefix included
        std::string label;  // the text the box's label showed
    };

    MsgBoxAnswerer();
    ~MsgBoxAnswerer();
    MsgBoxAnswerer(const MsgBoxAnswerer&) = delete;
    MsgBoxAnswerer& operator=(const MsgBoxAnswerer&) = delete;

    /// The button (1 first, 2 second) that answers the next box; with none queued the first button answers.
    void Queue(int button) { m_answers.push_back(button); }
    /// The texts passed to the boxes shown so far, in order.
    std::vector<std::string> Texts() const;

    std::vector<Shown> shown;

private:
    std::deque<int> m_answers;
};
