#pragma once

#include "app/onboarding/ArrivalSummary.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace orrindel {

class AppModel;

// What has arrived on a waiting computer: each project with its number of secrets, or why
// there is nothing to list.
class ArrivalList : public QWidget {
    Q_OBJECT
  public:
    static constexpr int maximumListHeight = 150;

    explicit ArrivalList(AppModel& model, QWidget* parent = nullptr);

    void setSummary(const std::optional<ArrivalSummary>& summary);

    // The message shown instead of the list; empty while the list or nothing shows.
    QString message() const;
    // Each listed project with its count as shown.
    const std::vector<std::pair<QString, QString>>& rows() const { return rows_; }
    QScrollArea* listArea() const { return scroll_; }

  private:
    void fill(const std::vector<ArrivalSummary::Project>& projects);

    AppModel& model_;
    QLabel* message_;
    QScrollArea* scroll_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    std::vector<std::pair<QString, QString>> rows_;
    std::optional<std::vector<ArrivalSummary::Project>> shown_;
};

} // namespace orrindel
