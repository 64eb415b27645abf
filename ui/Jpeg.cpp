// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Jpeg.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kemlot::ui {

namespace {

// libjpeg's own error handler ends the process; ours jumps back out of the
// decoder instead. No object with a destructor lives between the setjmp and
// the calls that may jump.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->escape, 1);
}

// Warnings (level -1) are counted, not printed; trace messages are dropped.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

bool decodeInto(QImage &image, const unsigned char *data, unsigned long size)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width > 4096 || info.output_height > 4096) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The image belongs to the caller, so a jump from here on skips no destructor.
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // libjpeg pads a truncated or corrupt stream and only warns: take no such picture.
    const bool whole = errors.base.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace

QImage decodeJpeg(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage image;
    if (!decodeInto(image, reinterpret_cast<const unsigned char *>(bytes.data()),
                    static_cast<unsigned long>(bytes.size())))
        return {};
    return image;
}

QImage titlePicture()
{
    // Decoded once for the splash and the about window alike.
    static const QImage picture = [] {
        QFile file(QStringLiteral(":/assets/title.jpg"));
        return file.open(QIODevice::ReadOnly) ? decodeJpeg(file.readAll()) : QImage();
    }();
    return picture;
}

} // namespace kemlot::ui
