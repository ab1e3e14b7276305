#pragma once

#include "app/application/AppModel.h"

#include <QAbstractButton>
#include <QScrollArea>

#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QHBoxLayout;

namespace orrindel {

namespace kit {
class Chip;
}

// One chip of the tag strip as a button: Space presses it, and it reports itself checked while
// its tag narrows the list.
class TagChipButton : public QAbstractButton {
    Q_OBJECT
  public:
    TagChipButton(const QString& text, bool selected, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // The model decides what is selected; a press changes nothing here by itself.
    void nextCheckState() override {}
    // A screen reader's toggle action checks the button directly: it counts as a press.
    void checkStateSet() override;

  private:
    QString text_;
    bool syncing_ = false;
    kit::Chip* chip_ = nullptr;
};

// The strip of tag chips above one project's secrets: "All", then one chip per tag of the
// project; pressing a chip narrows the list to its tag, pressing it again shows all. The chips are
// one choice (kit::makeChoiceGroup): one Tab stop, the arrow keys choose.
class ListHeader : public QScrollArea {
    Q_OBJECT
  public:
    explicit ListHeader(AppModel& model, QWidget* parent = nullptr);

    // Shows the tags of the project, or nothing.
    void showProject(const std::optional<std::string>& project);
    // "All" first, then the tags.
    std::vector<TagChipButton*> chips() const { return chips_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The strip scrolls sideways only: an upright wheel scrolls it too.
    void wheelEvent(QWheelEvent* event) override;

  private:
    void choose(const std::optional<std::string>& tag);
    void updateSelection();

    AppModel& model_;
    QHBoxLayout* row_;
    std::vector<std::string> tags_;
    std::vector<TagChipButton*> chips_;
    QButtonGroup* group_ = nullptr;
};

} // namespace orrindel
