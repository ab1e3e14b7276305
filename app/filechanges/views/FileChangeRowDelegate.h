#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace orrindel {

// Paints one File Changes row: the file's path, what changed and when, then the buttons
// "Undo" (or "Restore") and "Show in File Manager", and reports clicks on them.
class FileChangeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // Whether the undo buttons take clicks now.
    explicit FileChangeRowDelegate(std::function<bool()> undoEnabled, QObject* parent = nullptr);

    static inline const QString showTitle = QStringLiteral("Show in File Manager");

    // A row's texts as it shows them in its width: the path on one line, shortened in its
    // middle; what changed and when, wrapped, with a word too wide for a line (a long rule or
    // name) shortened in its middle.
    struct Shown {
        QString title;
        QString subtitle;
        // The width both have, and the font the subtitle is drawn in.
        int width = 0;
        QFont subtitleFont;
    };
    Shown shown(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // What shows when the pointer rests on a row: the whole of a text it shortened, then the
    // date of the change.
    QString toolTip(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Where a row's buttons are, within the row's rectangle.
    QRect undoRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect showRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  signals:
    void undoClicked(int row);
    void showClicked(int row);

  private:
    QSize buttonSize(const QStyleOptionViewItem& option, const QString& text) const;
    int textWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text, bool enabled, bool focused) const;

    std::function<bool()> undoEnabled_;
};

} // namespace orrindel
