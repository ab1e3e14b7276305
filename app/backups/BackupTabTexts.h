#pragma once

#include <QString>

#include <cstdint>

namespace orrindel {

// "1 backup, 2.1 kB" / "0 backups, 0 bytes": the folder's count and the size of its files.
QString backupCountText(int count, std::int64_t totalBytes);

// The message of the "Password changed" alert.
QString passwordChangedMessage();

// "Saved <name>. It opens with your current backup password."
QString exportedMessage(const QString& fileName);

} // namespace orrindel
