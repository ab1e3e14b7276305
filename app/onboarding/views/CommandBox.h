#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace orrindel {

// A command to type in a terminal, selectable, with a button that copies it.
class CommandBox : public QWidget {
    Q_OBJECT
  public:
    explicit CommandBox(const QString& command, QWidget* parent = nullptr);

    void setCommand(const QString& command);
    QString command() const;
    QPushButton* copyButton() const { return copy_; }

  private:
    QLabel* command_;
    QPushButton* copy_;
};

} // namespace orrindel
