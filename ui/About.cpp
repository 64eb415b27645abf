// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/About.h"

#include "ui_About.h"

#include "ui/Jpeg.h"
#include "ui/Look.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QStringList>

namespace kemlot::ui {

TfrmAbout *frmAbout = nullptr;

TfrmAbout::~TfrmAbout() = default;

TfrmAbout::TfrmAbout() = default;

void TfrmAbout::FormCreate()
{
    setUpForm();
    fixSize();
    form().Image1->setPixmap(QPixmap::fromImage(titlePicture()));
    // The text boxes read as plain text on the window's face.
    const QColor face = palette().color(QPalette::Button);
    setLook(*form().Memo1, {"MS Sans Serif", 13, false, false, Red, face});
    setLook(*form().Memo2, {"MS Sans Serif", 11, false, false, {}, face});
    setLook(*form().Memo3, {"MS Sans Serif", 11, false, false, {}, face});
    for (QPlainTextEdit *memo : {form().Memo1, form().Memo2, form().Memo3}) {
        // The boxes are just high enough for their lines, with no room for
        // the document's usual margin.
        memo->document()->setDocumentMargin(0);
        memo->viewport()->installEventFilter(this);
    }
    hideOnClick(*form().Button1);
    setOwnButton(*form().Button1);
    // A screen reader reads a dialog's description as it comes up: all it
    // says, where the keyboard reaches only the button and two of the boxes.
    setAccessibleDescription(
        QStringList{form().Memo1->toPlainText(), form().Memo2->toPlainText(), form().Memo3->toPlainText()}
            .join(QLatin1Char('\n')));
}

// A left press on a text box starts a drag instead of selecting text; there
// is no drop target, so the drag ends with the release and changes nothing.
bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (!QGuiApplication::overrideCursor())
                QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
            return true;
        }
        return false;
    case QEvent::MouseMove:
        return QGuiApplication::overrideCursor() != nullptr;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            return true;
        }
        return false;
    default:
        return FixedWindow::eventFilter(watched, event);
    }
}

} // namespace kemlot::ui
