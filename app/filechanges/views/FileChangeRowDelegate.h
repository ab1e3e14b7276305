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
