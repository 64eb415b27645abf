// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Placement.h"

#include "ui/FirstDrawing.h"
#include "ui/FrameExtents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kemlot::ui {

QRect desktopArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QPoint creationPlace(QRect desktop, QSize outer)
{
    return desktop.topLeft() +
           QPoint(static_cast<int>(std::trunc(desktop.width() / 2.0 - outer.width() / 2.0)),
                  static_cast<int>(std::trunc(desktop.height() / 2.0 - outer.height() / 2.0)));
}

QPoint firstShowPlace(QRect desktop, QSize outer)
{
    return desktop.topLeft() + QPoint(std::max(0, (desktop.width() - outer.width()) / 2),
                                      std::max(0, (desktop.height() - outer.height()) / 2));
}

namespace {

// The frame our windows were last given (they all get the same kind), or
// the one the window manager said it would give; none while nobody knows.
struct FrameKnowledge
{
    std::optional<QMargins> frame;
    bool askedWindowManager = false;
    QPointer<QWidget> askedFor; // the window the answer will stand on
};
FrameKnowledge &known()
{
    static FrameKnowledge knowledge;
    return knowledge;
}

bool framed(const QWidget &window)
{
    return !(window.windowFlags() & Qt::FramelessWindowHint);
}

// The frame the window manager has put round a window; none before it has.
// Its own word on the window comes first: Qt reads it once and keeps what
// it read, even where that came before the frame (metacity, mutter). Else
// Qt's frame geometry, but not while the window manager is still building
// the frame (kwin makes it 1 x 1 and grows it after the map), when it
// does not hold the client area.
QMargins currentFrame(const QWidget &window)
{
    if (!window.testAttribute(Qt::WA_WState_Created) || !window.isVisible())
        return {};
    if (const std::optional<QMargins> said = frameExtentsAnswer(window))
        return *said;
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    if (!frame.contains(inner))
        return {};
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The frame a window has, or the one it is expected to get.
QMargins expectedFrame(const QWidget &window)
{
    if (!framed(window))
        return {};
    const QMargins own = currentFrame(window);
    return own.isNull() ? known().frame.value_or(QMargins()) : own;
}

// The window manager is asked once per process, without waiting: the
// answer is read when a window is first shown, if it has come by then.
void askWindowManagerOnce(QWidget &window)
{
    FrameKnowledge &k = known();
    if (k.askedWindowManager || k.frame)
        return;
    k.askedWindowManager = true;
    if (askFrameExtents(window))
        k.askedFor = &window;
}

void takeAnswerIfIn()
{
    FrameKnowledge &k = known();
    if (!k.frame && k.askedFor)
        k.frame = frameExtentsAnswer(*k.askedFor);
}

enum class Rule { AtCreation = 1, FirstShown = 2 };
const char *const ruleProperty = "kemlotCentring";
const char *const placedProperty = "kemlotPlaced";

QPoint centred(const QWidget &window, Rule rule)
{
    const QSize outer = outerSize(window);
    return rule == Rule::AtCreation ? creationPlace(desktopArea(), outer)
                                    : firstShowPlace(desktopArea(), outer);
}

// Puts a window's outer top-left corner at a place. Where the frame is known
// the client area is placed inside it, which every window manager honours
// as it is; Qt would take a frame it has not seen yet as none.
void putFrameAt(QWidget &window, QPoint place)
{
    const QMargins frame = expectedFrame(window);
    if (frame.isNull())
        window.move(place);
    else
        window.setGeometry(QRect(place + QPoint(frame.left(), frame.top()), window.size()));
}

// Watches a window placed before its frame was known, until the frame
// arrives, and then centres it again by the real outer size if the frame
// is not the one it was placed for.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget &window, Rule centring)
        : QObject(&window)
        , rule(centring)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto &window = static_cast<QWidget &>(*watched);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            break;
        case QEvent::Hide: // where it stands now is the player's, frame or not
            window.removeEventFilter(this);
            deleteLater();
            return false;
        default:
            return false;
        }
        const QMargins frame = currentFrame(window);
        if (frame.isNull())
            return false;
        const bool expected = known().frame == frame;
        known().frame = frame;
        if (!expected) {
            const QPoint place = centred(window, rule);
            if (place != window.pos())
                putFrameAt(window, place);
        }
        window.removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    Rule rule;
};

// Remembers where a window stood as it hid. A window manager that lets a
// hidden window go may leave its client area at the frame's corner
// (metacity and mutter do), and Qt then takes that for the window's place:
// shown again, the window would climb by its title bar every time.
const char *const leftAtProperty = "kemlotLeftAt";

class PlaceKeeper : public QObject
{
public:
    explicit PlaceKeeper(QWidget &window)
        : QObject(&window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            watched->setProperty(leftAtProperty, static_cast<QWidget *>(watched)->geometry());
        return false;
    }
};

} // namespace

QSize outerSize(const QWidget &window)
{
    return window.size().grownBy(expectedFrame(window));
}

void placeAtCreation(QWidget &window)
{
    if (framed(window))
        afterFirstDrawing([w = QPointer<QWidget>(&window)] {
            if (w)
                askWindowManagerOnce(*w);
        });
    window.move(centred(window, Rule::AtCreation));
    window.setProperty(ruleProperty, int(Rule::AtCreation));
}

// By the frame our other windows have, else the one the window manager
// promised. Where neither is known, the window is placed by its client size
// and centred again once its frame arrives. Without a window manager there
// is no frame. Shown again, it goes back where it was left.
void placeBeforeShow(QWidget &window)
{
    if (window.property(placedProperty).toBool()) {
        const QVariant leftAt = window.property(leftAtProperty);
        if (leftAt.isValid()) {
            // Qt may not have heard yet where the window was left; the
            // server has it from us before the window manager looks.
            if (window.geometry() != leftAt.toRect())
                window.setGeometry(leftAt.toRect());
            putHiddenWindowAt(window, leftAt.toRect().topLeft());
        }
        return;
    }
    const Rule rule = window.property(ruleProperty).isValid() ? Rule(window.property(ruleProperty).toInt())
                                                              : Rule::FirstShown;
    if (framed(window)) {
        askWindowManagerOnce(window);
        takeAnswerIfIn();
    }
    putFrameAt(window, centred(window, rule));
    if (framed(window))
        new FrameWatch(window, rule);
    new PlaceKeeper(window);
    window.setProperty(placedProperty, true);
}

void forgetFrames()
{
    known() = {};
}

bool frameQuestionSettled()
{
    takeAnswerIfIn();
    const FrameKnowledge &k = known();
    return k.frame || (k.askedWindowManager && !k.askedFor);
}

} // namespace kemlot::ui
