/*
 * Copies secret names and values. Names go straight to the clipboard, and a single one also gets a
 * passing mark in the list. A value first needs the unlocker's grant, is then read from the store
 * and leaves through the concealed clipboard with a clear delay; the caller learns the result
 * through `done`.
 */
#include "app/editing/EditingModel.h"

#include "app/model/Announcer.h"
#include "app/model/Clipboard.h"
#include "app/model/Scheduler.h"
#include "app/model/ShownText.h"
#include "app/model/ValueText.h"

#include <QPointer>
#include <QString>

#include <openssl/crypto.h>

namespace orrindel {
namespace {

constexpr double kCopiedMarkSeconds = 1.5;
const char* const kCopied = "Copied";

} // namespace

void EditingModel::setCopiedNameID(std::optional<std::string> value) {
    assignAndNotify(*this, copiedNameID_, std::move(value), &EditingModel::copiedNameIDChanged);
}

void EditingModel::copyNames(const std::vector<SecretSummary>& summaries) {
    if (summaries.empty())
        return;
    if (summaries.size() == 1) {
        services_.clipboard->setText(QString::fromStdString(summaries.front().name), false);
        markNameCopied(summaries.front());
        return;
    }
    std::string names;
    for (const auto& summary : summaries) {
        if (!names.empty())
            names += '\n';
        names += summary.name;
    }
    services_.clipboard->setText(QString::fromStdString(names), false);
    services_.announcer.announce(kCopied);
}

void EditingModel::markNameCopied(const SecretSummary& summary) {
    services_.announcer.announce(kCopied);
    setCopiedNameID(summary.id());
    // Assigning the new wake drops the previous one and so cancels it: a name copied one second
    // after another keeps its mark for the full 1.5 seconds instead of losing it after 0.5.
    copiedNameReset_ = services_.scheduler.after(kCopiedMarkSeconds, [this] {
        setCopiedNameID(std::nullopt);
        copiedNameReset_.reset();
    });
}

void EditingModel::copyValue(const SecretSummary& summary, std::function<void(bool)> done) {
    if (summary.metadata.kind == SecretKind::file) {
        done(false);
        return;
    }
    unlocker_->authenticate(
        "copy " + shownText(summary.name),
        [model = QPointer<EditingModel>(this), summary, done = std::move(done)](bool granted) {
            // The answer may come after the model is gone, so the guarded pointer is tested before
            // anything else is touched.
            if (!model || !granted) {
                done(false);
                return;
            }
            std::optional<Bytes> value = model->secretValue(summary);
            if (!value) {
                done(false);
                return;
            }
            const QString text = valueText(*value);
            // Wipes the bytes as soon as the text is made from them; a plain memset just before
            // the buffer dies could be optimized away.
            OPENSSL_cleanse(value->data(), value->size());
            model->concealedClipboard_->copyConcealed(text, ConcealedClipboard::clearDelay);
            model->services_.announcer.announce(kCopied);
            done(true);
        });
}

} // namespace orrindel
