#pragma once

#include "app/sheets/SheetsModel.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

namespace orrindel {

// Keeps a sheet's id in one of the model's sets of open sheets while the sheet lives: the
// sheets that cover the detail pane, or those holding typed input (only while `hasInput`) in
// the main window or in the settings window. The
// id leaves the set when the marker goes, so a sheet that vanishes without closing properly
// cannot block other sheets or keep closing and quitting asking for ever.
class SheetMarker : public QObject {
    Q_OBJECT
  public:
    enum class Kind { overDetail, typedInput, settingsTypedInput };

    SheetMarker(SheetsModel& sheets, Kind kind, QObject* sheet);
    ~SheetMarker() override;

    const QUuid& id() const { return id_; }
    void setPresent(bool present);

  private:
    std::set<QUuid> current() const;
    void store(std::set<QUuid> ids);

    QPointer<SheetsModel> model_;
    Kind kind_;
    QUuid id_ = QUuid::createUuid();
    bool present_ = false;
};

} // namespace orrindel
