#pragma once

#include "kit/LaterOnce.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace orrindel {

// One of the application's top-level windows: its title, its content, and how it is sized.
// The sheets, alerts and panels that belong to it open centred over it, frame over frame: placed
// as they show, and again until they are on screen, framed by the window manager (a sheet may
// change its size as it shows, and the window manager may put it elsewhere as it maps it); one
// that the application resizes on screen (a sheet that shows its next step) keeps its centre.
// Once one closes while it holds the keyboard, what it opened over has the keyboard again; while
// one waits for its answer, a click on the window under it gives it the keyboard back.
// A window sized to its content stays on the screen as it grows: once its size has settled, it
// moves as far as it must to fit, and no further.
class SceneWindow : public QWidget {
    Q_OBJECT

  public:
    struct Shape {
        QString title;
        // Absent: the content's own minimum.
        std::optional<QSize> minimumSize;
        // Absent: sized to the content.
        std::optional<QSize> defaultSize;
        // Placed in the middle of the screen the first time it is shown.
        bool centred = false;
        // Always exactly as large as the content asks, following it when it changes.
        bool fitsContent = false;
        // Opens centred over the window of ours the user is in, not wherever the window manager
        // finds room (see WindowManager).
        bool opensOverOthers = false;
    };

    SceneWindow(Shape shape, std::unique_ptr<QWidget> content);

    QWidget* content() const { return content_; }
    bool opensOverOthers() const { return opensOverOthers_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void keepOnScreen();
    // The appearing dialog that is `watched`, or whose window it is.
    QWidget* appearing(const QObject* watched) const;
    // Centres a dialog that is still appearing over this window.
    void placeAppearing(QWidget* dialog);
    // Keeps the centre of a dialog on screen over this window that the application resized.
    void keepCentre(QObject* watched, const QSize& before);
    // A dialog on screen over this window that the window manager resized: its answer to a size
    // the application asked for while it was busy, which may come after the dialog was placed.
    void keepOnScreenAnswered(QObject* watched);
    void keepAnsweredOnScreen();

    QWidget* content_;
    bool centred_;
    bool fitsContent_;
    bool opensOverOthers_;
    bool placed_ = false;
    // A change of content may pass through other sizes before the one it ends at.
    kit::LaterOnce keepOnScreenLater_{this, [this] { keepOnScreen(); }};
    // Moved onto the screen: looked at once more where the window manager puts it, with the
    // frame it then knows.
    bool lookAgainAfterMove_ = false;
    // The dialogs shown over this window that are not on screen, framed, yet.
    QList<QPointer<QWidget>> appearing_;
    // Dialogs the window manager resized: kept on the screen at the size its answers end at, not
    // at each size they pass through.
    QList<QPointer<QWidget>> answered_;
    kit::LaterOnce keepAnsweredOnScreenLater_{this, [this] { keepAnsweredOnScreen(); }};
};

} // namespace orrindel
