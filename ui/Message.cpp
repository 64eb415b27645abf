// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Message.h"

#include "ui/FixedWindow.h"
#include "ui/Keys.h"
#include "ui/WindowStack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kemlot::ui {

namespace {

class MessageWindow;

// The message windows up now; the program's end takes those still open.
QList<MessageWindow *> &shownMessages()
{
    static QList<MessageWindow *> windows;
    return windows;
}

class MessageWindow : public FixedWindow
{
public:
    MessageWindow(const QString &caption, const QString &text)
    {
        readAsAlert();
        shownMessages().append(this);
        setObjectName(QStringLiteral("MessageWindow"));
        setWindowTitle(caption);
        auto *icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size));
        icon->setAlignment(Qt::AlignTop);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("Text"));
        label->setTextFormat(Qt::PlainText); // the path is the user's
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("OK"));
        connect(ok, &QPushButton::clicked, this, [this] { close(); });
        setOwnButton(*ok);
        // It comes up at the end of a match, under the players' fingers.
        guardKeysAfterShow(*this, KeyGuardMs);

        auto *row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(label, 1);
        auto *column = new QVBoxLayout(this);
        column->addLayout(row);
        column->addWidget(ok, 0, Qt::AlignHCenter);
        column->setSizeConstraint(QLayout::SetFixedSize);
        ok->setFocus();
    }

    ~MessageWindow() override { shownMessages().removeOne(this); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        FixedWindow::closeEvent(event); // hides it and hands the keyboard on
        deleteLater();
    }
};

} // namespace

void showMessage(const QString &caption, const QString &text)
{
    auto *window = new MessageWindow(caption, text);
    window->adjustSize();
    showWindow(*window);
}

void closeMessages()
{
    qDeleteAll(QList<MessageWindow *>(shownMessages()));
}

} // namespace kemlot::ui
