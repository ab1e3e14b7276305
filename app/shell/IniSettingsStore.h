#pragma once

#include "app/model/SettingsStore.h"

#include <memory>

namespace orrindel {

// The settings in one INI file, synced to disk after every write.
class IniSettingsStore final : public SettingsStore {
    Q_OBJECT

  public:
    explicit IniSettingsStore(const QString& iniFile, QObject* parent = nullptr);

    QVariant value(const QString& key) const override;
    bool contains(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QString fileName() const override { return settings_->fileName(); }
    QSettings& settings() override { return *settings_; }

  private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace orrindel
