#pragma once

#include "kit/LaterOnce.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace orrindel {

class FileChangesModel;
class FilePreviewSheet;
class PathCheckSheet;

// Presents the review of an undo over the settings window, while reviews are routed there (the
// main and setup windows show every other review through their presentations). One sheet at a
// time; a new sheet for every new first edit. When a sheet has closed, the review's summary is
// moved into the window's alert on the next turn of the loop.
class FileReviewPresenter : public QObject {
    Q_OBJECT
  public:
    FileReviewPresenter(FileChangesModel& model, QWidget* host);
    ~FileReviewPresenter() override;

    // The sheet on screen, or null.
    QDialog* sheet() const { return sheet_; }

  private:
    // The identity of what should be shown here; empty for nothing.
    QString wanted() const;
    void scheduleSync();
    void sync();
    void open(const QString& identity);
    void closed(QDialog* sheet);

    QPointer<FileChangesModel> model_;
    QWidget* host_;
    QPointer<QDialog> sheet_;
    QString shown_;
    kit::LaterOnce syncLater_{this, [this] { sync(); }};
};

} // namespace orrindel
