#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace orrindel {

class ExportModel;
class BusyIndicator;
class ExportKeyCard;
class GitignoreRuleButton;
class StatusLabel;
struct ExportSession;

namespace kit {
class ElidedLabel;
class SelectableText;
} // namespace kit

// The sheet "Export project to .env": where the file goes, the keys it will hold and those it
// leaves out, what git would do with it, and Cancel / Export (Replace over an existing file).
// It draws the model's open export and calls the model; it keeps nothing of its own.
class ExportSheet : public QDialog {
    Q_OBJECT
  public:
    explicit ExportSheet(ExportModel& model, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* primaryButton() const { return primary_; }
    GitignoreRuleButton* addRuleButton() const { return addRule_; }
    ExportKeyCard* keyCard() const { return keys_; }
    kit::SelectableText* untrackCommand() const { return untrack_; }
    // Every text the sheet shows now, top to bottom, one per line.
    QString visibleText() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    // As tall as all it shows, within the screen: a command too long for the room left scrolls
    // in its box.
    void fitToScreen();
    void showGit(const ExportSession& session);

    ExportModel& model_;
    kit::ElidedLabel* path_;
    QLabel* advice_;
    QLabel* count_;
    ExportKeyCard* keys_;
    kit::ElidedLabel* leftOut_;
    kit::ElidedLabel* existing_;
    QWidget* notIgnored_;
    StatusLabel* notIgnoredText_;
    GitignoreRuleButton* addRule_;
    QWidget* tracked_;
    QLabel* trackedIcon_;
    QLabel* trackedText_;
    kit::SelectableText* untrack_;
    QLabel* unknown_;
    QWidget* checking_;
    BusyIndicator* busy_;
    QLabel* checkingText_;
    kit::ElidedLabel* notice_;
    kit::ElidedLabel* problem_;
    QPushButton* cancel_;
    QPushButton* primary_;
    // No export, checking, or answered: focus returns to the primary button on each answer.
    std::optional<bool> lastChecking_;
    bool lastApproving_ = false;
};

} // namespace orrindel
