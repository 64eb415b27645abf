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

// Qt counts logical pixels; the X server and the window manager count the
// screen's own (device) pixels, the frame and the place Qt is not told of
// included. Qt scales a position about the screen's corner, which both
// counts share, and rounds it to the nearest pixel; here alike.
qreal ratio(const QWidget &window)
{
    return window.devicePixelRatioF();
}
QPoint toDevice(QPoint logical, qreal r)
{
    const QPoint corner = desktopArea().topLeft();
    return corner + (logical - corner) * r;
}
QPoint toLogical(QPoint device, qreal r)
{
    const QPoint corner = desktopArea().topLeft();
    return corner + (device - corner) / r;
}
QRect deviceDesktop(qreal r)
{
    const QRect desktop = desktopArea();
    return {desktop.topLeft(), desktop.size() * r};
}

// The frame our windows were last given (they all get the same kind), or
// the one the window manager said it would give, in device pixels; none
// while nobody knows.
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

// The frame the window manager has put round a window, in device pixels;
// none before it has.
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
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom()) *
           ratio(window);
}

// The frame a window has, or the one it is expected to get (device pixels).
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

// Where the rule puts the window's outer top-left corner, in device
// pixels: the centre of the screen as the player sees it, whatever the
// scale.
QPoint centred(const QWidget &window, Rule rule)
{
    const qreal r = ratio(window);
    const QSize outer = (window.size() * r).grownBy(expectedFrame(window));
    return rule == Rule::AtCreation ? creationPlace(deviceDesktop(r), outer)
                                    : firstShowPlace(deviceDesktop(r), outer);
}

// Where the client area goes for the outer corner to stand at a place, in
// device pixels: inside the frame where it is known; Qt would take a frame
// it has not seen yet as none.
QPoint deviceClientPlace(const QWidget &window, QPoint place)
{
    const QMargins frame = expectedFrame(window);
    return place + QPoint(frame.left(), frame.top());
}
// Where Qt is to put it: on the whole logical pixel nearest to it. (Qt
// knows no other places, and tells the window manager its own.)
QPoint clientPlace(const QWidget &window, QPoint place)
{
    return toLogical(deviceClientPlace(window, place), ratio(window));
}

// Puts a window's outer top-left corner at a place (device pixels). Where
// the frame is known the client area is placed inside it, which every
// window manager honours as it is.
void putFrameAt(QWidget &window, QPoint place)
{
    if (expectedFrame(window).isNull())
        window.move(toLogical(place, ratio(window)));
    else
        window.setGeometry(QRect(clientPlace(window, place), window.size()));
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
            if (clientPlace(window, place) != window.geometry().topLeft())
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
// shown again, the window would climb by its title bar every time. Kept:
// Qt's place, and the device pixel the window manager last said, where
// that is the one Qt's place stands for (on a scaled screen Qt's whole
// logical pixels stand for several device pixels each).
const char *const leftAtProperty = "kemlotLeftAt";
const char *const leftAtDeviceProperty = "kemlotLeftAtDevice";

QPoint deviceLeftAt(const QWidget &window)
{
    const qreal r = ratio(window);
    const QPoint qtPlace = window.geometry().topLeft();
    const std::optional<QPoint> said = placeWindowManagerSaid(window);
    return said && toLogical(*said, r) == qtPlace ? *said : toDevice(qtPlace, r);
}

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
        if (event->type() == QEvent::Hide) {
            auto &window = static_cast<QWidget &>(*watched);
            window.setProperty(leftAtProperty, window.geometry());
            window.setProperty(leftAtDeviceProperty, deviceLeftAt(window));
        }
        return false;
    }
};

} // namespace

QSize outerSize(const QWidget &window)
{
    const qreal r = ratio(window);
    return window.size().grownBy(expectedFrame(window) / r);
}

void placeAtCreation(QWidget &window)
{
    if (framed(window))
        afterFirstDrawing([w = QPointer<QWidget>(&window)] {
            if (w)
                askWindowManagerOnce(*w);
        });
    window.move(toLogical(centred(window, Rule::AtCreation), ratio(window)));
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
            // server has it from us, to the device pixel, before the window
            // manager looks.
            if (window.geometry() != leftAt.toRect())
                window.setGeometry(leftAt.toRect());
            putHiddenWindowAt(window, window.property(leftAtDeviceProperty).toPoint());
        }
        return;
    }
    const Rule rule = window.property(ruleProperty).isValid() ? Rule(window.property(ruleProperty).toInt())
                                                              : Rule::FirstShown;
    if (framed(window)) {
        askWindowManagerOnce(window);
        takeAnswerIfIn();
    }
    hearWindowManagerMoves();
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
