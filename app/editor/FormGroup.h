#pragma once

#include <QWidget>

class QVBoxLayout;

namespace orrindel {

// One group of a grouped form: its rows on a rounded card, thin lines between them.
class FormGroup : public QWidget {
    Q_OBJECT
  public:
    explicit FormGroup(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    QVBoxLayout* rows() const { return rows_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVBoxLayout* rows_;
};

// A row with its label at the leading edge and its content at the trailing edge.
QWidget* labeledRow(QWidget* label, QWidget* content, QWidget* parent = nullptr);
QWidget* labeledRow(const QString& label, QWidget* content, QWidget* parent = nullptr);

} // namespace orrindel
