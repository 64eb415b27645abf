// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace kemlot::ui {

namespace {

// The options of Qt's that the game takes, with a value or without; the
// application object acts on them. Not -style and -stylesheet: the game
// keeps its own look.
const char *const qtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "display", "geometry", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "name",   "title",   "visual",   "fontengine"};
// These take no value, so an argument that follows one is read on its own: the word after "-sync"
// counts as a stray argument.
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Kept in step with the options below and with the manual page.
const char usage[] = R"(Usage: kemlot [options]
Kemlot: a two-player reaction game for one keyboard. Player 1 catches the
running number with Space, player 2 with Enter; ten presses each, and a
score that lands on exactly 333 falls back to 0.

Options:
  -h, --help       Show this help and exit.
  -v, --version    Show the version and exit.
  --data-folder    Keep the records (stat.stt) in the user's data folder,
                   $XDG_DATA_HOME/kemlot (~/.local/share/kemlot), made where
                   missing, instead of the current folder. The desktop's
                   menu starts the game so.

  -platform NAME   The window system to open: xcb (X), wayland, offscreen.
  -display DISPLAY The X display to open the game on, instead of $DISPLAY.

Without a display that answers, the game says so in one line and exits
with status 1. See kemlot(6).
)";

} // namespace

// The first case that fits decides: a parse error, then a stray argument, then help, then the
// version. So "--help --version" shows the help, while "--help" beside an unknown option is still
// refused. The action stays Play only when none of them fits.
CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's options are written with one dash: "-platform offscreen".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringList{"v", "version"});
    const QCommandLineOption dataFolder(QStringLiteral("data-folder"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(dataFolder);
    // The value name is what makes the parser take the next argument as the option's value;
    // without it "offscreen" in "-platform offscreen" would be refused as a stray argument.
    for (const char *name : qtOptionsWithValue)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("value")));
    for (const char *name : qtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    CommandLine line;
    // parse() only reports failure, where process() would print and exit by itself; it also needs
    // no application object.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Refuse;
        // The parser's sentence loses its full stop so that the hint can follow it on the same
        // line.
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        line.text = QStringLiteral("kemlot: %1 (see kemlot --help)\n").arg(error);
    } else if (!parser.positionalArguments().isEmpty()) {
        line.action = CommandLine::Action::Refuse;
        line.text = QStringLiteral("kemlot: unexpected argument '%1' (see kemlot --help)\n")
                        .arg(parser.positionalArguments().first());
    } else if (parser.isSet(help)) {
        line.action = CommandLine::Action::ShowHelp;
        line.text = QString::fromUtf8(usage);
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
        line.text = QStringLiteral("kemlot " KEMLOT_VERSION "\n");
    } else {
        // Only a game that will be played gets these filled in. An option not given yields an
        // empty string, and one given twice yields its last value.
        line.dataFolder = parser.isSet(dataFolder);
        line.platform = parser.value(QStringLiteral("platform"));
        line.display = parser.value(QStringLiteral("display"));
    }
    return line;
}

// The result holds the caller's own pointers, not copies, so argv's strings must outlive it. For
// example, "kemlot -platform xcb -display :1" becomes "kemlot -display :1".
std::vector<char *> withoutPlatformOption(int argc, char *argv[])
{
    std::vector<char *> kept;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Index 0 is the program's name and is kept whatever it says. The whole word is compared,
        // so "-platformtheme" and "-platformpluginpath" pass through.
        if (i > 0 && (argument == "-platform" || argument == "--platform")) {
            // Where "-platform" comes last, this steps past argc and the loop simply ends.
            ++i; // and its name
            continue;
        }
        // Here the name sits in the same argument, so the next one is kept.
        if (i > 0 && (argument.startsWith("-platform=") || argument.startsWith("--platform=")))
            continue;
        kept.push_back(argv[i]);
    }
    return kept;
}

} // namespace kemlot::ui
