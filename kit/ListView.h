#pragma once

#include <QListView>

namespace orrindel::kit {

// A list view that tells a screen reader its current row has the focus only when that row holds
// it as the kit describes lists (ListAccessible): while the list has the keyboard focus and the
// row can take it. QListView tells of every new current row as focused: a section's header that
// can't take the focus, as a list opens with the focus, or a row of a list that doesn't have it.
class ListView : public QListView {
    Q_OBJECT
  public:
    explicit ListView(QWidget* parent = nullptr);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace orrindel::kit
