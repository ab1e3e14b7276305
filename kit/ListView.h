#pragma once

#include <QListView>

namespace orrindel::kit {

// A list view that tells a screen reader of a new current row only where the list's description
// says the focus is (its focus child: in the kit's lists, ListAccessible, the current row while
// the list has the keyboard focus and the row can take it). QListView tells of every new current
// row as focused: a section's header that can't take the focus, as a list opens with the focus,
// and a row of a list that doesn't have the keyboard, as a search filters it or a secret or
// project is chosen elsewhere.
class ListView : public QListView {
    Q_OBJECT
  public:
    explicit ListView(QWidget* parent = nullptr);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace orrindel::kit
