#pragma once

// What the X window manager tells a client before it maps a window.

#include <QMargins>

#include <optional>

class QWidget;

namespace kemlot::ui {

// The frame the window manager will put round a top-level window that is
// not shown yet, where it says so when asked (the window is created for
// the question). Nothing off X, without a window manager that answers, or
// when it takes longer than a blink.
std::optional<QMargins> frameExtentsBeforeShowing(QWidget &window);

} // namespace kemlot::ui
