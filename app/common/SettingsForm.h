#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace orrindel {

// One section of a grouped settings form: its title above a rounded group whose rows are parted
// by hairlines. The settings tabs build their forms from these.
class SettingsSection : public QWidget {
    Q_OBJECT

  public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    // Adds a row at the end of the group.
    void addRow(QWidget* row);
    QWidget* group() const { return group_; }

  private:
    QWidget* group_;
    QVBoxLayout* rows_;
};

// A row of a form with a label at the leading edge and a control at the trailing edge.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent = nullptr);

// A grouped form: sections stacked with room between them.
class SettingsForm : public QWidget {
    Q_OBJECT

  public:
    // The width of the settings window's tabs, which their forms fill.
    static constexpr int contentWidth = 600;

    explicit SettingsForm(QWidget* parent = nullptr);

    SettingsSection* addSection(const QString& title);

  private:
    QVBoxLayout* sections_;
};

} // namespace orrindel
