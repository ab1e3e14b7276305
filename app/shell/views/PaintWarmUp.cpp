#include "app/shell/views/PaintWarmUp.h"

#include "kit/Symbol.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontDatabase>
#include <QImageReader>

namespace orrindel {

namespace {

void warmUp() {
    QFontDatabase::families();
    kit::loadSymbolEngine();
    // Asking whether an (empty) device holds a PNG makes the reader ask every image format
    // plugin, which loads them all.
    QByteArray nothing;
    QBuffer device(&nothing);
    device.open(QIODevice::ReadOnly);
    QImageReader(&device, "png").canRead();
}

} // namespace

std::jthread startPaintWarmUp() {
    return std::jthread(warmUp);
}

} // namespace orrindel
