#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace orrindel {

// The application's stored settings: one INI file, shared by every window and by the backup
// controller. Every write goes to disk at once and is announced through `changed`.
class SettingsStore : public QObject {
    Q_OBJECT

  public:
    explicit SettingsStore(const QString& iniFile, QObject* parent = nullptr);

    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    // Exactly what was stored as text; absent when the key is missing.
    std::optional<QString> text(const QString& key) const;
    // A stored Boolean. An INI file keeps only text, so "true" and "false" count as Booleans
    // too; anything else, or nothing, is false.
    bool boolean(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void setText(const QString& key, const QString& text);
    void setBoolean(const QString& key, bool value);
    // Absent removes the key.
    void setOptionalText(const QString& key, const std::optional<QString>& text);
    void remove(const QString& key);

    QString fileName() const { return settings_->fileName(); }
    // For the backup controller, which keeps its own keys in the same file.
    QSettings& settings() { return *settings_; }

  signals:
    void changed(const QString& key);

  private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace orrindel
