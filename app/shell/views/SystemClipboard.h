#pragma once

#include "app/model/Clipboard.h"

#include <QObject>
#include <QPointer>

class QClipboard;

namespace orrindel {

// The desktop's clipboard (never the selection). A concealed value carries the hints password
// managers use so that clipboard histories leave it out. The generation counts every change of
// the clipboard, ours and other programs', as the platform reports them.
class SystemClipboard : public Clipboard {
  public:
    static constexpr const char* passwordManagerHint = "x-kde-passwordManagerHint";
    static constexpr const char* concealedType = "org.nspasteboard.ConcealedType";

    // The application's clipboard when none is given.
    explicit SystemClipboard(QClipboard* clipboard = nullptr);

    std::uint64_t setText(const QString& text, bool concealed) override;
    std::optional<QString> text() const override;
    std::uint64_t generation() const override { return generation_; }
    void clear() override;

  private:
    QPointer<QClipboard> clipboard_;
    // Owns the connection, so it ends with this object.
    QObject context_;
    std::uint64_t generation_ = 0;
};

} // namespace orrindel
