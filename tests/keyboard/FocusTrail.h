#pragma once

// What happened to the keyboard focus while a test ran, told when the test fails: the display's
// focus events as they reached the application, the windows Qt activated, showed and hid, and
// where the display, the window manager and Qt each put the keyboard at the moment of failure.
// A focus that never comes back happens seldom and only under load; this is what there is to
// read when it does.

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <deque>

namespace orrindel::testing {

class FocusTrail : public QObject,
                   public QAbstractNativeEventFilter,
                   public ::testing::EmptyTestEventListener {
  public:
    FocusTrail();
    ~FocusTrail() override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestPartResult(const ::testing::TestPartResult& result) override;

  private:
    void note(const QString& line);
    QString whereTheKeyboardIsNow() const;

    QElapsedTimer clock_;
    std::deque<QString> lines_;
    bool told_ = false;
};

} // namespace orrindel::testing
