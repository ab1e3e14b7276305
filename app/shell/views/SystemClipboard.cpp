/*
 * Puts text on the desktop clipboard and counts its changes. Each dataChanged signal raises the
 * generation, and setText() returns the value after its own write, so a caller can compare it with
 * generation() later to see whether the clipboard has changed since.
 */
#include "app/shell/views/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace orrindel {

SystemClipboard::SystemClipboard(QClipboard* clipboard)
    : clipboard_(clipboard ? clipboard : QGuiApplication::clipboard()) {
    QObject::connect(clipboard_, &QClipboard::dataChanged, &context_, [this] { ++generation_; });
}

std::uint64_t SystemClipboard::setText(const QString& text, bool concealed) {
    // The QPointer turns null once the clipboard object is gone; the generation then stays as it
    // was.
    if (!clipboard_)
        return generation_;
    auto* data = new QMimeData;
    data->setText(text);
    if (concealed) {
        data->setData(QString::fromLatin1(passwordManagerHint), QByteArrayLiteral("secret"));
        data->setData(QString::fromLatin1(concealedType), QByteArray());
    }
    // The platform reports our own write as a change before this returns.
    clipboard_->setMimeData(data, QClipboard::Clipboard);
    return generation_;
}

std::optional<QString> SystemClipboard::text() const {
    if (!clipboard_)
        return std::nullopt;
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    // Content without text gives nullopt, which a caller can tell from an empty text.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void SystemClipboard::clear() {
    if (clipboard_)
        clipboard_->clear(QClipboard::Clipboard);
}

} // namespace orrindel
