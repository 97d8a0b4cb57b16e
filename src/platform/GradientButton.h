#pragma once

#include <QPushButton>

// The rounded, gradient-styled push button of the windows: it acts on a click and never takes the keyboard focus.
class TBGRAButton : public QPushButton {
    Q_OBJECT
public:
    explicit TBGRAButton(const QString& caption, QWidget* parent = nullptr);

    /// Caption font of the button from now on, enabled or disabled: italic or upright, in the given colour. Until
    /// it is called, a disabled button shows its caption greyed.
    void SetCaptionFont(bool italic, const QColor& colour);
};
