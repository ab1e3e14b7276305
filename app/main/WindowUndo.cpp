#include "app/main/WindowUndo.h"

#include "app/deleting/DeletionModel.h"
#include "app/onboarding/OnboardingModel.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

namespace orrindel {

namespace {

// One undoable action. The stack calls undo() from inside its own bookkeeping, and the model's
// undo replaces what the stack holds, so the action runs as a task of its own.
class ModelUndoCommand : public QUndoCommand {
  public:
    // The name is the Edit menu's: an ampersand in a secret's name stays one, not a mnemonic.
    ModelUndoCommand(const std::string& name, std::function<void()> undo, QObject* context)
        : QUndoCommand(QString::fromStdString(name).replace(QChar('&'), QStringLiteral("&&"))),
          undo_(std::move(undo)), context_(context) {}

    void undo() override {
        QTimer::singleShot(0, context_, [run = undo_] { run(); });
    }
    void redo() override {}

  private:
    std::function<void()> undo_;
    QPointer<QObject> context_;
};

} // namespace

WindowUndo::WindowUndo(AppModel& model, QWidget* window)
    : QObject(window), model_(model), stack_(new QUndoStack(this)) {
    window->installEventFilter(this);
    connect(&model_.deletionArea(), &DeletionModel::lastDeletionChanged, this, &WindowUndo::follow);
    connect(&model_.onboardingArea(), &OnboardingModel::setupStateChanged, this,
            [this] { follow(); });
    connect(&model_.onboardingArea(), &OnboardingModel::showsOnboardingChanged, this,
            [this] { follow(); });
}

void WindowUndo::removeAllActions() {
    stack_->clear();
}

void WindowUndo::registerUndo(const std::string& actionName, std::function<void()> undo) {
    stack_->push(new ModelUndoCommand(actionName, std::move(undo), this));
}

bool WindowUndo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !appeared_) {
        appeared_ = true;
        registerNow();
    }
    return QObject::eventFilter(watched, event);
}

void WindowUndo::follow() {
    // Before the window first appears there is nothing to offer the record to yet.
    if (!appeared_)
        return;
    const auto& record = model_.deletionArea().lastDeletion();
    std::pair<std::optional<QUuid>, bool> now{record ? std::optional(record->id) : std::nullopt,
                                              model_.changesArePaused()};
    if (registered_ == now)
        return;
    registerNow();
}

void WindowUndo::registerNow() {
    const auto& record = model_.deletionArea().lastDeletion();
    registered_ =
        std::pair{record ? std::optional(record->id) : std::nullopt, model_.changesArePaused()};
    model_.deletionArea().registerDeletionUndo(*this);
}

} // namespace orrindel
