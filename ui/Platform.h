#pragma once

// A thin layer over Qt for what the game's windows expect of their desktop:
// key codes, centring, showing and hiding top-level windows with the
// keyboard going to the right one, close boxes that only hide, and ending
// the process at once.

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QPushButton;

namespace kemlot::ui {

// The game's key codes: Space 32, Return and keypad Enter 13, Escape 27;
// every other key 0.
std::uint16_t keyCode(const QKeyEvent &event);

// The windows place themselves, stay above one another and hand the
// keyboard on, which an X server lets a program do and Wayland does not.
// On a Wayland desktop that also runs X (XWayland) the game takes X, unless
// the user chose a platform with QT_QPA_PLATFORM; Wayland stays the fallback.
// Returns what QT_QPA_PLATFORM is to be, or nothing to leave it alone.
QByteArray platformFor(QByteArrayView chosen, QByteArrayView display, QByteArrayView waylandDisplay,
                       QByteArrayView sessionType);
// Applies that to this process; before the application object is made.
void preferX11();

// A key press that the keyboard repeats while the key is held. Qt marks one
// only when the release and press that X repeats with have both reached it
// together, which on a busy machine they may not have; the two also carry
// the same time stamp, which this looks at too.
bool isRepeat(const QKeyEvent &event);

// Ends the process at once, with nothing saved. Tests replace it.
extern std::function<void()> endProcess;

// Fonts, style and application font the windows are laid out for.
void setUpApplication();

// A control's font, in pixels as the layouts were drawn, and its colours.
struct Look
{
    const char *family;
    int pixelSize;
    bool bold = false;
    bool italic = false;
    QColor text = {};       // none: the style's
    QColor background = {}; // of an edit box, text box or filled label; none: the style's
};
void setLook(QWidget &widget, const Look &look);

// The game and splash windows centre themselves at creation: halves of
// the desktop's right and bottom edges less halves of the outer size,
// truncated toward zero.
QPoint centredAtCreation(QSize desktop, QSize outer);
// Every other window is centred the first time it is shown, never placed
// above or left of the desktop's corner.
QPoint centredFirstShown(QSize desktop, QSize outer);

// The whole desktop (all screens), and a window's outer size with its frame.
QSize desktopSize();
QSize outerSize(const QWidget &window);

// Places the game or splash window by the creation rule; showing it later
// keeps that place.
void centreAtCreation(QWidget &window);

// Shows a window (centred the first time), brings it to the front and gives
// it the keyboard; a visible window is only brought to the front.
void showWindow(QWidget &window);
// As at start-up: no window has been framed yet, and the next one shown
// for the first time learns its frame anew. For tests.
void forgetFrames();

// Brings a window to the front without giving it the keyboard.
void raiseWindow(QWidget &window);
// Hides a window; when it had the keyboard, the frontmost of the program's
// other visible windows takes it.
void hideWindow(QWidget &window);

// A fixed-size top-level window with only a close box, which only hides it.
class FixedWindow : public QWidget
{
public:
    FixedWindow();

protected:
    // Call after the form is set up: fixes the size the form gave.
    void fixSize();
    void closeEvent(QCloseEvent *event) override;
    // Enter presses the button below, when the key really goes down: a held
    // Enter repeating into a window that just came up presses nothing.
    void keyPressEvent(QKeyEvent *event) override;
    // The button Enter presses: the push button that has the keyboard focus.
    virtual QPushButton *enterButton() const;
};

} // namespace kemlot::ui
