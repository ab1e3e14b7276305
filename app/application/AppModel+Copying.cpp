/*
 * Copies secret names and values to the clipboard. Names go there as plain text at once, while a
 * value first needs the unlocker's consent and then goes through the concealed clipboard.
 * createEditingServices makes both of those services, so it has to run before copyValue.
 */
#include "app/application/AppModel.h"

#include <QPointer>
#include <QString>

#include <openssl/crypto.h>

namespace orrindel {
namespace {

constexpr double kCopiedMarkSeconds = 1.5;
const char* const kCopied = "Copied";

} // namespace

void AppModel::createEditingServices(std::shared_ptr<Scheduler> deadlines) {
    // Without a scheduler of its own for deadlines, the model's general one serves.
    if (!deadlines)
        deadlines = scheduler_;
    unlocker_ = std::make_unique<Unlocker>(
        [authenticator = authenticator_](const std::string& reason,
                                         std::function<void(bool)> done) {
            // With no authenticator, every request is denied rather than let through.
            if (!authenticator) {
                done(false);
                return;
            }
            authenticator->authenticate(reason, std::move(done));
        },
        clock_, deadlines);
    concealedClipboard_ = std::make_unique<ConcealedClipboard>(clipboard_, deadlines);
}

void AppModel::copyNames(const std::vector<SecretSummary>& summaries) {
    if (summaries.empty() || !clipboard_)
        return;
    // A single name also gets the visible mark on its row; several are joined by line breaks and
    // only announced.
    if (summaries.size() == 1) {
        clipboard_->setText(QString::fromStdString(summaries.front().name), false);
        markNameCopied(summaries.front());
        return;
    }
    std::string names;
    for (const auto& summary : summaries) {
        // The break goes before each name but the first, so A and B give "A", a break, "B", with
        // none at the end.
        if (!names.empty())
            names += '\n';
        names += summary.name;
    }
    clipboard_->setText(QString::fromStdString(names), false);
    announcer_->announce(kCopied);
}

void AppModel::markNameCopied(const SecretSummary& summary) {
    announcer_->announce(kCopied);
    setCopiedNameID(summary.id());
    // Takes the mark off after 1.5 seconds. Copying another name meanwhile replaces the handle
    // kept here with that of the newer timer.
    copiedNameReset_ = scheduler_->after(kCopiedMarkSeconds, [this] {
        setCopiedNameID(std::nullopt);
        copiedNameReset_.reset();
    });
}

void AppModel::copyValue(const SecretSummary& summary, std::function<void(bool)> done) {
    // A file's content is not offered as text, so it is refused before the user is asked to
    // authenticate.
    if (summary.metadata.kind == SecretKind::file || !clipboard_) {
        done(false);
        return;
    }
    unlocker_->authenticate("copy " + summary.name, [model = QPointer<AppModel>(this), summary,
                                                     done = std::move(done)](bool granted) {
        if (!model || !granted) {
            done(false);
            return;
        }
        // The value is read once access is granted, so it isn't in memory while the user is being
        // asked. secretValue shows its own error.
        std::optional<Bytes> value = model->secretValue(summary);
        if (!value) {
            done(false);
            return;
        }
        // Invalid UTF-8 becomes replacement characters.
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value->data()),
                                               static_cast<qsizetype>(value->size()));
        // The text above is a separate copy, so the bytes can be wiped now; a plain memset before
        // the buffer is freed might be optimized away.
        OPENSSL_cleanse(value->data(), value->size());
        model->concealedClipboard_->copyConcealed(text, ConcealedClipboard::clearDelay);
        model->announcer_->announce(kCopied);
        done(true);
    });
}

} // namespace orrindel
