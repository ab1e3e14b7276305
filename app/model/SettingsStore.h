#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace orrindel {

// The application's stored settings, shared by every window and by the backup controller. Every
// write is kept at once and announced through `changed`. The shell gives the one that lives in
// the user's configuration folder (IniSettingsStore).
class SettingsStore : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    virtual QVariant value(const QString& key) const = 0;
    virtual bool contains(const QString& key) const = 0;
    // Stores the value, writes it out and announces the key.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    // Removes the key, writes that out and announces the key.
    virtual void remove(const QString& key) = 0;
    virtual QString fileName() const = 0;
    // For the backup controller, which keeps its own keys in the same file.
    virtual QSettings& settings() = 0;

    // Exactly what was stored as text; absent when the key is missing.
    std::optional<QString> text(const QString& key) const;
    // A stored Boolean. An INI file keeps only text, so "true" and "false" count as Booleans
    // too; anything else, or nothing, is false.
    bool boolean(const QString& key) const;
    void setText(const QString& key, const QString& text);
    void setBoolean(const QString& key, bool value);
    // Absent removes the key.
    void setOptionalText(const QString& key, const std::optional<QString>& text);

  signals:
    void changed(const QString& key);
};

} // namespace orrindel
