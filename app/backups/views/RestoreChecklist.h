#pragma once

#include <QScrollArea>
#include <QStringList>

#include <vector>

class QCheckBox;
class QVBoxLayout;

namespace orrindel {

// The items of a backup in sections, each item a real check box with its status beside it, so
// the keyboard and a screen reader tick them as they would any check box. The list is as wide as
// its sheet: a name too long for it is shortened, whole in its tooltip and accessible name.
class RestoreChecklist : public QScrollArea {
    Q_OBJECT
  public:
    explicit RestoreChecklist(const QString& name, QWidget* parent = nullptr);

    void clear();
    void addSection(const QString& title);
    // An item of the last section; one that cannot be chosen is shown disabled.
    QCheckBox* addItem(const QString& name, const QString& status, bool monospaced,
                       bool selectable);
    // A caption under the last section's items.
    void addNote(const QString& text);
    // Focuses the first item that can be ticked, or the list itself when none can: Space ticks
    // there and Return goes on to the sheet's default button.
    void takeFocus();

    // Sections and their lines in order, the lines prefixed with "  ", an item's status after
    // " | ".
    QStringList lines() const;

  private:
    QVBoxLayout* rows_;
    std::vector<QCheckBox*> boxes_;
    QStringList lines_;
};

} // namespace orrindel
