/*
 * Brings the secret's value onto the pane and takes it off again. Revealing waits for an
 * authentication answered in a callback, then keeps the text twice, one copy as the baseline for
 * spotting edits. forgetReveal() returns to the hidden state, and maskOnLock() first moves an
 * unsaved edit into the replacement entry so that it outlives the hiding. copyValue() needs no
 * reveal.
 */
#include "app/editor/SecretDetail.h"

#include "app/editing/EditingModel.h"
#include "app/model/ShownText.h"
#include "app/model/ValueText.h"

#include <QByteArray>
#include <QString>

#include <openssl/crypto.h>

#include <algorithm>

namespace orrindel {

void SecretDetail::toggleReveal() {
    if (isRevealed_) {
        if (revealedValueUntouched())
            forgetReveal();
        refresh();
        return;
    }
    model_.editingArea().unlocker().authenticate(
        "reveal " + shownText(summary_.name), [this, alive = alive_](bool granted) {
            // The pane may be gone when the answer comes, so alive is read before any member.
            if (!*alive || !granted)
                return;
            std::optional<Bytes> value = model_.editingArea().secretValue(summary_);
            if (!value)
                return;
            // Invalid UTF-8 becomes replacement characters, so revealing never fails; such a value
            // keeps its bytes, so nothing writes the replacement characters back.
            const QString text = valueText(*value);
            // Encoding the text again shows whether it stands for the same bytes: a lone FF
            // becomes U+FFFD, which encodes to three bytes, so the sizes differ.
            const QByteArray encoded = text.toUtf8();
            const bool isText = encoded.size() == static_cast<qsizetype>(value->size()) &&
                                std::equal(value->begin(), value->end(), encoded.begin(),
                                           [](std::uint8_t a, char b) {
                                               // Where char is signed, C3 would be -61 and not
                                               // equal 195.
                                               return a == static_cast<std::uint8_t>(b);
                                           });
            if (isText)
                OPENSSL_cleanse(value->data(), value->size());
            else
                nonTextValue_ = std::move(*value);
            originalText_ = text;
            revealedText_ = text;
            isRevealed_ = true;
            refresh();
        });
}

void SecretDetail::forgetReveal() {
    revealedText_.clear();
    isRevealed_ = false;
    originalText_.reset();
    // Overwritten before release, as reset() alone would only free the memory.
    if (nonTextValue_) {
        OPENSSL_cleanse(nonTextValue_->data(), nonTextValue_->size());
        nonTextValue_.reset();
    }
}

void SecretDetail::maskOnLock() {
    std::optional<QString> kept;
    // A value that isn't text was never edited; its text form would rewrite its bytes.
    if (!isReplacing_ && nonTextValue_) {
        forgetReveal();
        refresh();
        return;
    }
    if (isReplacing_) {
        if (!newText_.isEmpty())
            kept = newText_;
    } else if (isRevealed_ &&
               !(originalText_ && *originalText_ == revealedText_ && !isOrphaned())) {
        kept = revealedText_;
    }
    if (kept) {
        // Revealed "abc" edited to "abcd" gives the baseline "abc" and newText_ "abcd", which
        // save() later sends together. An entry already being replaced keeps its earlier baseline;
        // an unedited orphan gets none.
        if (!isReplacing_)
            maskedBaseline_ = isRevealed_ && originalText_ && *originalText_ != revealedText_
                                  ? originalText_
                                  : std::nullopt;
        newText_ = *kept;
        isReplacing_ = true;
        maskPending_ = true;
    }
    forgetReveal();
    refresh();
}

void SecretDetail::copyConcealed(const QString& text) {
    model_.editingArea().concealedClipboard().copyConcealed(text, ConcealedClipboard::clearDelay);
    model_.announcer().announce("Copied");
}

void SecretDetail::copyValue(std::function<void(bool)> done) {
    model_.editingArea().copyValue(summary_, std::move(done));
}

} // namespace orrindel
