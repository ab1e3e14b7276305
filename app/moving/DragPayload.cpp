/*
 * Builds and reads the texts that a drag carries. A text is a prefix for the kind of thing
 * dragged, then an id, a JSON array of ids or a project name; the readers test the prefix and give
 * nothing for a text of another kind. toMimeData and fromMimeData carry the text as raw bytes
 * under one private type.
 */
#include "app/moving/DragPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMimeData>
#include <QString>

namespace orrindel::DragPayload {

std::string forSecrets(const std::vector<std::string>& ids) {
    if (ids.size() == 1)
        return std::string(secretPrefix) + ids.front();
    // For ids a and b the text is orrindel-secrets:["a","b"]. An empty list gives
    // orrindel-secrets:[], which secretIDs refuses.
    QJsonArray array;
    for (const auto& id : ids)
        array.append(QString::fromStdString(id));
    return std::string(secretsPrefix) +
           QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

std::string forProject(const std::string& project) {
    return std::string(projectPrefix) + project;
}

std::optional<std::vector<std::string>> secretIDs(const std::string& text) {
    // The two prefixes can't be confused: after "secret" one has a colon and the other an s.
    if (text.starts_with(secretPrefix))
        return std::vector<std::string>{text.substr(secretPrefix.size())};
    if (!text.starts_with(secretsPrefix))
        return std::nullopt;
    const std::string json = text.substr(secretsPrefix.size());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    if (array.isEmpty())
        return std::nullopt;
    std::vector<std::string> ids;
    // One entry that isn't a string refuses the whole payload, so the caller never gets a partial
    // list.
    for (const QJsonValue& value : array) {
        if (!value.isString())
            return std::nullopt;
        ids.push_back(value.toString().toStdString());
    }
    return ids;
}

std::optional<std::string> project(const std::string& text) {
    if (!text.starts_with(projectPrefix))
        return std::nullopt;
    return text.substr(projectPrefix.size());
}

QMimeData* toMimeData(const std::string& payload) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType),
                  QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
    return data;
}

std::optional<std::string> fromMimeData(const QMimeData* data) {
    if (!data || !data->hasFormat(QString::fromLatin1(mimeType)))
        return std::nullopt;
    return data->data(QString::fromLatin1(mimeType)).toStdString();
}

} // namespace orrindel::DragPayload
