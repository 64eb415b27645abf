// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QImage>

namespace kemlot::ui {

// Decodes a JPEG picture with libjpeg. A damaged, truncated or foreign
// picture gives a null image, never a crash or an exit.
QImage decodeJpeg(QByteArrayView bytes);

// The title picture compiled into the program.
QImage titlePicture();

} // namespace kemlot::ui
