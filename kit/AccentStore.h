#pragma once

#include "kit/Accent.h"

#include <QObject>
#include <QString>

#include <optional>

class QSettings;

namespace orrindel::kit {

// The user's accent choice, kept as a preset id in the application's settings.
class AccentStore : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* key = "CorvoKit.accent";

    explicit AccentStore(QSettings& settings, QObject* parent = nullptr);

    // The stored id; empty when nothing was ever chosen.
    QString storedID() const;
    // Writes the id (also when unchanged) and tells every themed window.
    void setStoredID(const QString& id);

    // The preset named by the stored id; the fallback for an absent or unknown one.
    static Accent accent(const std::optional<QString>& storedID, const Accent& fallback);

  signals:
    void changed();

  private:
    QSettings& settings_;
};

} // namespace orrindel::kit
