#pragma once

#include "app/main/SecretRowFonts.h"
#include "kit/ChipLineFits.h"
#include "kit/RowHighlight.h"
#include "kit/SymbolPixmaps.h"

#include <optional>

namespace orrindel {

// Paints a secret row: the kind symbol, the name in a monospaced font with "Overrides shared"
// when it hides a shared secret, a second line with the project (while the list mixes projects)
// and the note or file name, the tags as the kit's chip line draws them (as many as fit, then
// "+N"), and the name's copy button at the end.
class SecretRowDelegate : public kit::RowHighlightDelegate {
    Q_OBJECT
  public:
    using kit::RowHighlightDelegate::RowHighlightDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the copy button sits in a row.
    static QRect copyButtonRect(const QRect& row);
    // Where the row's tags go: the width between the symbol and the copy button.
    static QRect tagLineRect(const QStyleOptionViewItem& option, const QModelIndex& index);
    // The copy button's help text.
    static QString copyHelp();

    // The copy button's help over the button while it is shown; nothing elsewhere in the row.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  signals:
    // The copy button of a row was clicked while it was shown.
    void copyClicked(const QModelIndex& index);

  protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  private:
    // The fonts for the list's font, made again only when it changes.
    const SecretRowFonts& fontsFor(const QFont& base) const;

    // Every row is measured and painted in the same fonts, most repeat a few lists of tags, and
    // all show the same few symbols.
    mutable std::optional<SecretRowFonts> fonts_;
    mutable kit::ChipLineFits tagFits_;
    mutable kit::SymbolPixmaps symbols_;
};

} // namespace orrindel
