#pragma once

#include "kit/LaterOnce.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace orrindel {

class AppModel;
class FilePreviewSheet;
class PathCheckSheet;

// Presents the file review over one window: in the settings window the review of an undo
// (while reviews are routed there), in the main or setup window every other review and the
// PATH check. One sheet at a time; a new sheet for every new first edit. When a sheet has
// closed, the review's summary is moved into the window's alert on the next turn of the loop.
class FileReviewPresenter : public QObject {
    Q_OBJECT
  public:
    enum class Place { settings, window };

    FileReviewPresenter(AppModel& model, QWidget* host, Place place);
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

    QPointer<AppModel> model_;
    QWidget* host_;
    Place place_;
    QPointer<QDialog> sheet_;
    QString shown_;
    kit::LaterOnce syncLater_{this, [this] { sync(); }};
};

} // namespace orrindel
