#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <utility>

class QWidget;

namespace orrindel {

class AppModel;

// Keeps one of the two windows, main or setup, on screen: the setup window while the model
// shows the guided setup, the main window otherwise. Applied to both; while its window is on
// screen and is not the wanted one, it opens the wanted window and closes its own. The main
// window stays open beside the setup window while a decision waits in it, and closes once that
// is answered.
class FollowsSetup : public QObject {
    Q_OBJECT

  public:
    using OpenWindow = std::function<void(const std::string& id)>;
    // Closes the window without asking about unsaved input.
    using CloseWindow = std::function<void(QWidget* window)>;

    FollowsSetup(AppModel& model, bool isSetupWindow, QWidget* window, OpenWindow openWindow,
                 CloseWindow closeWindow);

    // Runs the rule now (done by itself on showing and on changes).
    void follow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::pair<bool, bool> watched() const;

    AppModel& model_;
    bool isSetupWindow_;
    QWidget* window_;
    OpenWindow openWindow_;
    CloseWindow closeWindow_;
    std::pair<bool, bool> last_;
};

} // namespace orrindel
