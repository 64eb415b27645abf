// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>

namespace kemlot::ui {

// A picture compiled into the program, read as the format it is in ("png",
// "bmp"): left to find the format itself, Qt loads every picture plugin
// there is to ask it. A picture that cannot be read gives a null image.
QImage builtInPicture(const QString &path, const char *format);

} // namespace kemlot::ui
