#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;

namespace orrindel {

// The application's windows by id, one of each ("main", "setup", "settings"). A window is made
// the first time it is opened and kept when it is closed, so opening it again brings the same
// window back; one whose shape asks for it comes up centred over the window of ours the user is
// in. Main thread only.
class WindowManager : public QObject {
    Q_OBJECT

  public:
    using Make = std::function<std::unique_ptr<QWidget>()>;

    explicit WindowManager(QObject* parent = nullptr);
    ~WindowManager() override;

    void declare(const std::string& id, Make make);
    // Makes the window if needed, shows it and brings it to the front; null for an unknown id.
    QWidget* open(const std::string& id);
    // The window when it has been made, else null.
    QWidget* window(const std::string& id) const;

  signals:
    // A window of ours came on screen.
    void shown(const std::string& id);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Scene {
        Make make;
        std::unique_ptr<QWidget> window;
    };
    std::map<std::string, Scene> scenes_;
};

} // namespace orrindel
