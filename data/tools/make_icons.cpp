// qova-make-icons DATA_FOLDER: writes the program's icon files from the one drawing of the
// logo (shared/ui/logo.cpp) that the windows, the tray and the notifications show:
// icons/org.qova.Qovaa-N.png for the desktop's icon theme and Qova2.ico for the installation
// folder. Run by hand after the drawing changes (cmake --build build --target icons); the
// files are committed, and a test holds them to the drawing.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>
#include <cstdio>

#include "shared/ui/logo.h"

namespace {

QImage iconImage(int size) {
    return qova::logoIcon()
        .pixmap(QSize(size, size), 1.0)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

void put16(QByteArray& out, quint16 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 2);
}
void put32(QByteArray& out, quint32 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// One icon image as the ICO format keeps it: a 32-bit device-independent bitmap, rows from
// the bottom, with an empty AND mask (the alpha channel does the masking).
QByteArray dib(const QImage& image) {
    QByteArray out;
    const int n = image.width();
    put32(out, 40);
    put32(out, static_cast<quint32>(n));
    put32(out, static_cast<quint32>(2 * n));
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (int y = n - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < n; ++x) {
            out.append(static_cast<char>(qBlue(row[x])));
            out.append(static_cast<char>(qGreen(row[x])));
            out.append(static_cast<char>(qRed(row[x])));
            out.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    const int maskRow = ((n + 31) / 32) * 4;
    out.append(QByteArray(maskRow * n, '\0'));
    return out;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qova-make-icons DATA_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir data(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ok = iconImage(size).save(&buffer, "PNG") &&
             write(data.filePath(QStringLiteral("icons/org.qova.Qovaa-%1.png").arg(size)), png) &&
             ok;
    }
    const int sizes[] = {16, 32, 48};
    QByteArray header, images;
    put16(header, 0);
    put16(header, 1);
    put16(header, 3);
    quint32 offset = 6 + 16 * 3;
    for (int size : sizes) {
        const QByteArray image = dib(iconImage(size));
        header.append(static_cast<char>(size));
        header.append(static_cast<char>(size));
        header.append('\0');
        header.append('\0');
        put16(header, 1);
        put16(header, 32);
        put32(header, static_cast<quint32>(image.size()));
        put32(header, offset);
        offset += static_cast<quint32>(image.size());
        images += image;
    }
    ok = write(data.filePath(QStringLiteral("Qova2.ico")), header + images) && ok;
    if (!ok) std::fprintf(stderr, "qova-make-icons: could not write the icons\n");
    return ok ? 0 : 1;
}
