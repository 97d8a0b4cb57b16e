#pragma once

#include <QPushButton>

// The rounded, gradient-styled push button of the windows: it acts on a click and never takes the keyboard focus.
class TBGRAButton : public QPushButton {
    Q_OBJECT
public:
    explicit TBGRAButton(const QString& caption, QWidget* parent = nullptr);

    /// Caption font of the button: italic or upright, in the given colour.
    void SetCaptionFont(bool italic, const QColor& colour);
};
