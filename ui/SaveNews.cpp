// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveNews.h"

#include "core/CodePage.h"
#include "core/RecordsFile.h"
#include "core/Speed.h"
#include "ui/Message.h"

#include <QDateTime>
#include <QStringList>

namespace kemlot::ui {

// Turns the outcome of a match's save into one message window. Each condition that holds adds a
// paragraph to a list, in fixed order: a failed save, a damaged records file, a save not yet
// synced, undecided matches, unreadable waiting results. The checks are independent, so one window
// can carry several paragraphs. The window opens even if none applies, so the caller decides
// whether there is news.
void showSaveNews(const QString &path, const SaveOutcome &outcome)
{
    const SaveStatus &status = outcome.status;
    QStringList told;
    if (!status.saved) {
        QString text =
            QStringLiteral("The results of this match could not be saved in the records file\n%1:\n%2.")
                .arg(path, status.reason);
        // An empty keptIn means the results are in neither place, so notKept gives the second
        // reason. Otherwise inUse only changes when they are promised to go in: with the next
        // match, or once the file can be written.
        if (outcome.keptIn.isEmpty())
            text +=
                QStringLiteral("\n\nThey could not be kept either (%1): they are lost.").arg(outcome.notKept);
        else if (status.inUse)
            text += QStringLiteral("\n\nThey are kept in\n%1\nand go into the records with the next match "
                                   "saved there.")
                        .arg(outcome.keptIn);
        else
            text += QStringLiteral("\n\nThey are kept in\n%1\nand go into the records with the first match "
                                   "saved there once the file can be written.")
                        .arg(outcome.keptIn);
        told << text;
    }
    // After a failed save the paragraph above has already named the records file, so the second
    // wording gives only the copy's path.
    if (!status.damagedCopy.isEmpty())
        told << (status.saved
                     ? QStringLiteral("The records file\n%1\ncould not be read whole. Its old bytes are "
                                      "kept in\n%2;\nthe file now holds the records that could be read, "
                                      "and this match's.")
                           .arg(path, status.damagedCopy)
                     : QStringLiteral("The records file could not be read whole; its old bytes are kept "
                                      "in\n%1.")
                           .arg(status.damagedCopy));
    if (!status.unsure.isEmpty())
        told << QStringLiteral(
                    "The results of this match are in the records file\n%1,\nbut its folder could not "
                    "be synced (%2): a power cut now might still lose them.")
                    .arg(path, status.unsure);
    if (!outcome.undecided.isEmpty()) {
        QStringList matches;
        for (const UndecidedMatch &u : outcome.undecided) {
            const MatchResults &m = u.results;
            // Names are held as Windows-1251 bytes and are decoded for display. A line starts like
            // "A 12, B 9", then the speed's name in brackets.
            QString match = QStringLiteral("%1 %2, %3 %4 (%5)")
                                .arg(fromCp1251(m.rec1.Name))
                                .arg(m.rec1.Points)
                                .arg(fromCp1251(m.rec2.Name))
                                .arg(m.rec2.Points)
                                .arg(QLatin1String(speed(m.speedLevel).name));
            // Zero or less counts as no known end time; formatted anyway, 0 would show as a date
            // around the start of 1970.
            if (u.endedMs > 0)
                match += QStringLiteral(", ended ") + QDateTime::fromMSecsSinceEpoch(u.endedMs).toString(
                                                          QStringLiteral("yyyy-MM-dd hh:mm"));
            matches << match;
        }
        told << QStringLiteral("A save into the records file\n%1\nwas cut short, and another program has "
                               "changed the file since. Whether these matches went in cannot be known, "
                               "so they are not saved again:\n%2")
                    .arg(path, matches.join(QLatin1Char('\n')));
    }
    if (!outcome.setAside.isEmpty())
        told << QStringLiteral("Waiting results that could not be read were set aside, unsaved:\n%1")
                    .arg(outcome.setAside.join(QLatin1Char('\n')));
    // The title follows status.saved alone: a match that was saved reads "Records saved" even when
    // the paragraphs below it report trouble.
    showMessage(status.saved ? QStringLiteral("Records saved") : QStringLiteral("Records not saved"),
                told.join(QStringLiteral("\n\n")));
}

} // namespace kemlot::ui
